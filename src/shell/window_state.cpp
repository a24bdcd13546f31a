#include "shell/window_state.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "util/log.h"

namespace norv::shell {

using namespace state_flags;

WindowStateStore::WindowStateStore(unsigned restore_flags, std::function<bool(std::string_view)> is_tracked)
    : Plugin("window-state"), restore_flags_(restore_flags), is_tracked_(std::move(is_tracked)) {}

namespace {

// A real file is a few hundred bytes: a larger one is none of this program's.
constexpr std::size_t kMaxStateFile = 64 * 1024;

// The aspects a record holds, and only those: whatever else a file holds is
// neither kept nor written back.
nlohmann::json known_aspects(const nlohmann::json& record) {
  nlohmann::json kept = nlohmann::json::object();
  for (const char* key : {"width", "height", "x", "y"})
    if (record.contains(key) && record[key].is_number()) kept[key] = record[key];
  for (const char* key : {"maximized", "visible", "decorations", "fullscreen"})
    if (record.contains(key) && record[key].is_boolean()) kept[key] = record[key];
  return kept;
}

}  // namespace

void WindowStateStore::load(App& app) {
  if (loaded_) return;
  loaded_ = true;
  auto folder = app.app_data_dir();
  if (!folder) return;
  const std::string path = folder.value() + "/" + std::string(kWindowStateFile);
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  // An oversized or broken file counts as none, with one line to say so.
  std::string text(kMaxStateFile + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kMaxStateFile) {
    log_line("Ignoring the window state in " + path + ": larger than " + std::to_string(kMaxStateFile / 1024) + " KiB");
    return;
  }
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) {
    log_line("Ignoring the window state in " + path + ": it is not a JSON object");
    return;
  }
  for (auto& [label, record] : value.items())
    if (tracks(label) && record.is_object()) records_[label] = known_aspects(record);
}

void WindowStateStore::on_window_created(App& app, Window& window) {
  if (!tracks(window.label())) return;
  load(app);
  auto it = records_.find(window.label());
  if (it == records_.end()) return;
  const nlohmann::json& r = it->second;
  // A record without a size is what an earlier build saved from a window
  // already gone (size 0, no frame): it holds nothing worth restoring.
  if (r.contains("width") && r.contains("height") &&
      !(r["width"].is_number() && r["height"].is_number() && r["width"].get<double>() > 0 &&
        r["height"].get<double>() > 0))
    return;
  auto number = [&](const char* key) { return r.contains(key) && r[key].is_number() ? r[key].get<double>() : -1.0; };
  auto flag = [&](const char* key) { return r.contains(key) && r[key].is_boolean() && r[key].get<bool>(); };
  const unsigned f = restore_flags_;
  if ((f & kSize) && number("width") > 0 && number("height") > 0)
    window.set_inner_size({number("width"), number("height")});
  if ((f & kPosition) && r.contains("x") && r.contains("y") && r["x"].is_number() && r["y"].is_number()) {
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
  if (!tracks(window.label())) return;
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
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::trunc);
    file << nlohmann::json(records_).dump(2);
    if (!file) return Status::failure("cannot write " + temp);
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) return Status::failure(ec.message());
  return {};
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
