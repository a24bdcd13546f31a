#include "windows/window_rules.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "inject/scripts.h"
#include "util/address.h"

namespace norv::windows {

bool remembers_last_url(const WindowConfig& entry) {
  return entry.restore_last_url && entry.url_type == "web" && !entry.incognito;
}

shell::Size inner_size_for(double width, double height, const std::optional<shell::Monitor>& primary) {
  if (!primary) return {width, height};
  const double s = primary->scale;
  if (primary->width_px > 0 && primary->height_px > 40 * s) {
    return {std::min(width, primary->width_px) / s, std::min(height, primary->height_px - 40 * s) / s};
  }
  return {width / s, height / s};
}

std::optional<shell::Size> minimum_inner_size(const WindowConfig& entry) {
  if (entry.min_width <= 0 && entry.min_height <= 0) return std::nullopt;
  return shell::Size{entry.min_width > 0 ? entry.min_width : entry.width,
                     entry.min_height > 0 ? entry.min_height : entry.height};
}

std::string browser_arguments(const WindowConfig& entry, std::string_view proxy_url) {
  std::string args =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
      "--disable-blink-features=AutomationControlled";
  if (entry.ignore_certificate_errors) args += " --ignore-certificate-errors";
  if (entry.enable_wasm) args += " --enable-features=SharedArrayBuffer --enable-unsafe-webgpu";
  if (!proxy_url.empty()) {
    auto proxy = address::parse_url(proxy_url);
    if (proxy && !proxy.value().host.empty()) {
      const address::Url& url = proxy.value();
      if (url.scheme == "http" || url.scheme == "socks5") {
        args += " --proxy-server=" + url.scheme + "://" + url.host + ":" + std::to_string(url.effective_port());
      }
    }
  }
  return args;
}

std::optional<std::string> web_view_proxy(std::string_view proxy_url) {
  if (proxy_url.empty()) return std::nullopt;
  auto proxy = address::parse_url(proxy_url);
  if (!proxy) return std::nullopt;
  return proxy.value().serialize();
}

namespace {

// JSON inside script text: "</" and the two line separators that end a
// JavaScript line are escaped, so no configuration value can end the script.
std::string script_safe(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      out += "<\\/";
      ++i;
    } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string page_config_script(const WindowConfig& entry, bool popup) {
  nlohmann::json value;
  try {
    value = write_window_config(entry);
  } catch (const std::exception&) {
    value = nullptr;
  }
  if (value.is_object()) {
    value["site_styles"] = true;
    if (popup) value["page_popup"] = true;
  }
  std::string text;
  try {
    text = value.dump();
  } catch (const std::exception&) {
    text = "{}";
  }
  return "window.norvConfig = " + script_safe(std::move(text)) + "; window.norvNativeDownloads = true;";
}

std::vector<shell::PageScript> page_scripts(const WindowConfig& entry, bool popup) {
  using Frames = shell::PageScript::Frames;
  struct Slot {
    const char* file;
    Frames acts_in;
  };
  static constexpr std::array<Slot, 11> kOrder{{
      {"link_policy.js", Frames::All},
      {"auth.js", Frames::All},
      {"frame_links.js", Frames::All},
      {"native_handle.js", Frames::TopLevel},
      {"inject_style.js", Frames::TopLevel},
      {"find.js", Frames::TopLevel},
      {"toast.js", Frames::TopLevel},
      {"event.js", Frames::TopLevel},
      {"style.js", Frames::TopLevel},
      {"theme.js", Frames::TopLevel},
      {"local_alias.js", Frames::TopLevel},
  }};
  std::vector<shell::PageScript> scripts;
  scripts.push_back({"page_config.js", page_config_script(entry, popup), Frames::All});
  for (const Slot& slot : kOrder) {
    const std::string_view file = slot.file;
    if (file == "find.js" && !entry.enable_find) continue;
    if (file == "local_alias.js" && entry.url_type != "local") continue;
    scripts.push_back({std::string(file), std::string(inject::script(file)), slot.acts_in});
  }
  return scripts;
}

std::string window_title(const WindowConfig& entry, const AppConfig& app) {
  if (entry.title) return *entry.title;
  return app.product_name;
}

}  // namespace norv::windows
