#include "shell/window_state.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "util/log.h"
#include "util/small_file.h"

namespace norv::shell {

using namespace state_flags;

WindowStateStore::WindowStateStore(unsigned restore_flags, std::function<bool(std::string_view)> is_tracked)
    : Plugin("window-state"), restore_flags_(restore_flags), is_tracked_(std::move(is_tracked)) {}

namespace {

// A real file is a few hundred bytes: a larger one is none of this program's.
constexpr std::size_t kMaxStateFile = 64 * 1024;

// X11 and GDK keep sizes and places in 16 bits: no screen holds more.
constexpr double kLargestSize = 32767;
constexpr double kFarthestPlace = 32767;

bool number_within(const nlohmann::json& record, const char* key, double low, double high) {
  if (!record.contains(key) || !record[key].is_number()) return false;
  const double value = record[key].get<double>();
  return value >= low && value <= high;
}

// The aspects a record holds, and only those: whatever else a file holds is
// neither kept nor written back. A size or a place that no screen can hold
// counts as none (the window then takes its configured size, the system
// places it).
nlohmann::json known_aspects(const nlohmann::json& record) {
  nlohmann::json kept = nlohmann::json::object();
  auto pair = [&](const char* a, const char* b, double low, double high) {
    if (!number_within(record, a, low, high) || !number_within(record, b, low, high)) return;
    kept[a] = record[a];
    kept[b] = record[b];
  };
  pair("width", "height", 1, kLargestSize);
  pair("x", "y", -kFarthestPlace - 1, kFarthestPlace);
  for (const char* key : {"maximized", "visible", "decorations", "fullscreen"})
    if (record.contains(key) && record[key].is_boolean()) kept[key] = record[key];
  return kept;
}

// What an earlier build saved from a window already gone (size 0, no
// frame): it holds nothing worth restoring.
bool saved_from_a_window_gone(const nlohmann::json& record) {
  auto none = [&](const char* key) {
    return record.contains(key) && record[key].is_number() && record[key].get<double>() <= 0;
  };
  return none("width") || none("height");
}

// The width and height of the desktop, all monitors together.
std::optional<Size> desktop_extent(const std::vector<Area>& monitors) {
  if (monitors.empty()) return std::nullopt;
  double left = monitors[0].x, top = monitors[0].y, right = left, bottom = top;
  for (const Area& m : monitors) {
    left = std::min(left, m.x);
    top = std::min(top, m.y);
    right = std::max(right, m.x + m.width);
    bottom = std::max(bottom, m.y + m.height);
  }
  return Size{right - left, bottom - top};
}

// The file's text: compact, and only as many records as a later start reads
// back, the main window's first. Labels sort shortest first and then by
// their text, so "norv" comes before "norv-2" and "norv-2" before "norv-10".
std::string state_text(const std::map<std::string, nlohmann::json>& records) {
  std::vector<const std::pair<const std::string, nlohmann::json>*> order;
  for (const auto& entry : records) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    return a->first.size() != b->first.size() ? a->first.size() < b->first.size() : a->first < b->first;
  });
  std::string text = "{";
  for (const auto* entry : order) {
    const std::string item = nlohmann::json(entry->first).dump() + ":" + entry->second.dump();
    // The item, a comma before it and the closing brace.
    if (text.size() + item.size() + 2 > kMaxStateFile) break;
    if (text.size() > 1) text += ',';
    text += item;
  }
  return text + "}";
}

}  // namespace

void WindowStateStore::load(App& app) {
  if (loaded_) return;
  loaded_ = true;
  auto folder = app.app_data_dir();
  if (!folder) return;
  const std::string path = folder.value() + "/" + std::string(kWindowStateFile);
  // A file that is not a plain one, too large or unreadable counts as none,
  // with one line to say so.
  auto read = read_small_file(path, kMaxStateFile);
  if (!read) {
    log_line("Ignoring the window state in " + path + ": " + read.error());
    return;
  }
  if (!read.value()) return;
  const std::string& text = *read.value();
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) {
    log_line("Ignoring the window state in " + path + ": it is not a JSON object");
    return;
  }
  for (auto& [label, record] : value.items())
    if (tracks(label) && record.is_object() && !saved_from_a_window_gone(record))
      records_[label] = known_aspects(record);
}

void WindowStateStore::on_window_created(App& app, Window& window) {
  if (!tracks(window.label())) return;
  load(app);
  auto it = records_.find(window.label());
  if (it == records_.end()) return;
  const nlohmann::json& r = it->second;
  auto flag = [&](const char* key) { return r.contains(key) && r[key].is_boolean() && r[key].get<bool>(); };
  const unsigned f = restore_flags_;
  // Only a size the desktop as it is now can hold; else the configured one stands.
  const auto desktop = desktop_extent(app.monitor_areas());
  if ((f & kSize) && r.contains("width")) {
    const Size size{r["width"].get<double>(), r["height"].get<double>()};
    if (!desktop || (size.width <= desktop->width && size.height <= desktop->height)) window.set_inner_size(size);
  }
  if ((f & kPosition) && r.contains("x")) {
    // Only where some monitor still shows the window; else the system places it.
    const Size size = window.inner_size();
    const Area saved{r["x"].get<double>(), r["y"].get<double>(), std::max(size.width, 1.0), std::max(size.height, 1.0)};
    for (const Area& monitor : app.monitor_areas()) {
      if (!monitor.intersects(saved)) continue;
      window.set_outer_position({saved.x, saved.y});
      break;
    }
  }
  if ((f & kMaximized) && flag("maximized")) window.maximize();
  if ((f & kDecorations) && r.contains("decorations") && r["decorations"].is_boolean())
    window.set_decorations(r["decorations"].get<bool>());
  if ((f & kFullscreen) && r.contains("fullscreen") && r["fullscreen"].is_boolean())
    window.set_fullscreen(r["fullscreen"].get<bool>());
  if ((f & kVisible) && flag("visible")) {
    window.show();
    window.set_focus();
  }
}

void WindowStateStore::record(Window& window, unsigned flags) {
  // A window never shown has no place of its own yet (the system places it
  // when it first shows): what was stored for it stands.
  if (!tracks(window.label()) || !window.has_been_shown()) return;
  nlohmann::json& r = records_[window.label()];
  if (!r.is_object()) r = nlohmann::json::object();
  // The size and position before maximising are what a restore wants back.
  const bool maximized = window.is_maximized();
  if ((flags & kSize) && !maximized && !window.is_fullscreen()) {
    Size size = window.inner_size();
    r["width"] = size.width;
    r["height"] = size.height;
  }
  if ((flags & kPosition) && !maximized && !window.is_fullscreen()) {
    Point position = window.outer_position();
    r["x"] = position.x;
    r["y"] = position.y;
  }
  if (flags & kMaximized) r["maximized"] = maximized;
  if (flags & kVisible) r["visible"] = window.is_visible();
  if (flags & kDecorations) r["decorations"] = window.has_decorations();
  if (flags & kFullscreen) r["fullscreen"] = window.is_fullscreen();
}

Status WindowStateStore::write(App& app) {
  auto folder = app.app_data_dir();
  if (!folder) return Status::failure(folder.error());
  std::error_code ec;
  std::filesystem::create_directories(folder.value(), ec);
  const std::string path = folder.value() + "/" + std::string(kWindowStateFile);
  return replace_small_file(path, state_text(records_));
}

void WindowStateStore::on_window_event(App& app, Window& window, const WindowEvent& event) {
  if (event.kind() == WindowEvent::Kind::Destroyed) return;
  load(app);
  record(window, restore_flags_);
}

void WindowStateStore::on_exit(App& app) {
  load(app);
  for (Window* window : app.windows()) record(*window, restore_flags_);
  if (records_.empty()) return;  // no tracked window ever stood
  Status status = write(app);
  if (!status) log_line("Failed to save the window state: " + status.error());
}

Status WindowStateStore::save(App& app, unsigned flags) {
  load(app);
  for (Window* window : app.windows()) record(*window, flags);
  return write(app);
}

}  // namespace norv::shell
