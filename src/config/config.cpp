/*
 * Readers and a writer for norv.json's records. Each record is described by a constexpr table of
 * key, Need and member reader, handed to records::read_record. The read_value overloads bind a
 * record type to its table. The deserialize_* functions expose them for a cursor inside another
 * document, and the read_* functions read a whole text through read_document. write_window_config
 * turns one window entry back into JSON, and clone_norv_config copies the whole configuration.
 */
#include "config/config.h"

#include <array>
#include <nlohmann/json.hpp>

#include "config/record_reader.h"

namespace norv {

using records::Field;
using records::Need;
using records::read_member;
using records::RecordLayout;

// Readers of the nested records, declared before the tables that use them.
bool read_value(json::Cursor& c, WindowConfig& out);
bool read_value(json::Cursor& c, NorvConfig& out);
bool read_value(json::Cursor& c, PlatformSpecific<std::string>& out);
bool read_value(json::Cursor& c, PlatformSpecific<bool>& out);

namespace {

// A variable template, so the string and bool forms of PlatformSpecific each get their own table.
// All three platform keys are Required.
template <class T>
constexpr std::array<Field<PlatformSpecific<T>>, 3> kPlatformFields{{
    {"macos", Need::Required, &read_member<PlatformSpecific<T>, &PlatformSpecific<T>::macos>},
    {"linux", Need::Required, &read_member<PlatformSpecific<T>, &PlatformSpecific<T>::linux>},
    {"windows", Need::Required, &read_member<PlatformSpecific<T>, &PlatformSpecific<T>::windows>},
}};

// Both forms share the same layout texts; only the field table differs by T.
template <class T>
constexpr RecordLayout<PlatformSpecific<T>> kPlatformLayout{
    "struct PlatformSpecific", "struct PlatformSpecific with 3 elements", kPlatformFields<T>};

using W = WindowConfig;
// The 32 entries follow WindowConfig's declaration order, which config.h ties to the array form. A
// field inserted anywhere else would shift every later element. title alone is Nullable, matching
// its std::optional member.
constexpr std::array<Field<W>, 32> kWindowFields{{
    {"url", Need::Required, &read_member<W, &W::url>},
    {"hide_title_bar", Need::Required, &read_member<W, &W::hide_title_bar>},
    {"transparent_title_bar", Need::Defaulted, &read_member<W, &W::transparent_title_bar>},
    {"hide_window_decorations", Need::Defaulted, &read_member<W, &W::hide_window_decorations>},
    {"fullscreen", Need::Required, &read_member<W, &W::fullscreen>},
    {"maximize", Need::Required, &read_member<W, &W::maximize>},
    {"width", Need::Required, &read_member<W, &W::width>},
    {"height", Need::Required, &read_member<W, &W::height>},
    {"resizable", Need::Required, &read_member<W, &W::resizable>},
    {"url_type", Need::Required, &read_member<W, &W::url_type>},
    {"always_on_top", Need::Required, &read_member<W, &W::always_on_top>},
    {"dark_mode", Need::Required, &read_member<W, &W::dark_mode>},
    {"disabled_web_shortcuts", Need::Required, &read_member<W, &W::disabled_web_shortcuts>},
    {"activation_shortcut", Need::Required, &read_member<W, &W::activation_shortcut>},
    {"hide_on_close", Need::Required, &read_member<W, &W::hide_on_close>},
    {"incognito", Need::Required, &read_member<W, &W::incognito>},
    {"restore_last_url", Need::Defaulted, &read_member<W, &W::restore_last_url>},
    {"password_autosave", Need::Defaulted, &read_member<W, &W::password_autosave>},
    {"title", Need::Nullable, &read_member<W, &W::title>},
    {"enable_wasm", Need::Required, &read_member<W, &W::enable_wasm>},
    {"new_window", Need::Defaulted, &read_member<W, &W::new_window>},
    {"start_to_tray", Need::Required, &read_member<W, &W::start_to_tray>},
    {"force_internal_navigation", Need::Defaulted, &read_member<W, &W::force_internal_navigation>},
    {"internal_url_regex", Need::Defaulted, &read_member<W, &W::internal_url_regex>},
    {"enable_find", Need::Defaulted, &read_member<W, &W::enable_find>},
    {"navigation_buttons", Need::Defaulted, &read_member<W, &W::navigation_buttons>},
    {"hide_dock_icon", Need::Defaulted, &read_member<W, &W::hide_dock_icon>},
    {"site_styles", Need::Defaulted, &read_member<W, &W::site_styles>},
    {"zoom", Need::Defaulted, &read_member<W, &W::zoom>},
    {"min_width", Need::Defaulted, &read_member<W, &W::min_width>},
    {"min_height", Need::Defaulted, &read_member<W, &W::min_height>},
    {"ignore_certificate_errors", Need::Defaulted, &read_member<W, &W::ignore_certificate_errors>},
}};
// The count in the second text must match the table's 32 entries.
constexpr RecordLayout<W> kWindowLayout{"struct WindowConfig", "struct WindowConfig with 32 elements", kWindowFields};

using N = NorvConfig;
// Again in declaration order. windows, user_agent, system_tray, system_tray_path and proxy_url are
// Required; the other six are Defaulted.
constexpr std::array<Field<N>, 11> kNorvFields{{
    {"windows", Need::Required, &read_member<N, &N::windows>},
    {"user_agent", Need::Required, &read_member<N, &N::user_agent>},
    {"system_tray", Need::Required, &read_member<N, &N::system_tray>},
    {"system_tray_path", Need::Required, &read_member<N, &N::system_tray_path>},
    {"proxy_url", Need::Required, &read_member<N, &N::proxy_url>},
    {"download_dir", Need::Defaulted, &read_member<N, &N::download_dir>},
    {"basic_auth", Need::Defaulted, &read_member<N, &N::basic_auth>},
    {"multi_instance", Need::Defaulted, &read_member<N, &N::multi_instance>},
    {"multi_window", Need::Defaulted, &read_member<N, &N::multi_window>},
    {"launch_at_login", Need::Defaulted, &read_member<N, &N::launch_at_login>},
    {"content_blocking", Need::Defaulted, &read_member<N, &N::content_blocking>},
}};
constexpr RecordLayout<N> kNorvLayout{"struct NorvConfig", "struct NorvConfig with 11 elements", kNorvFields};

}  // namespace

bool read_value(json::Cursor& c, WindowConfig& out) { return records::read_record(c, kWindowLayout, out); }
bool read_value(json::Cursor& c, NorvConfig& out) { return records::read_record(c, kNorvLayout, out); }
// PlatformSpecific has one overload per element type, each naming its own instantiation of the
// layout.
bool read_value(json::Cursor& c, PlatformSpecific<std::string>& out) {
  return records::read_record(c, kPlatformLayout<std::string>, out);
}
bool read_value(json::Cursor& c, PlatformSpecific<bool>& out) {
  return records::read_record(c, kPlatformLayout<bool>, out);
}

// Public names over the read_value overloads, so code outside this file can read these records
// from a cursor without seeing the tables.
bool deserialize_norv_config(json::Cursor& c, NorvConfig& out) { return read_value(c, out); }
bool deserialize_window_config(json::Cursor& c, WindowConfig& out) { return read_value(c, out); }
bool deserialize_platform_specific(json::Cursor& c, PlatformSpecific<std::string>& out) { return read_value(c, out); }
bool deserialize_platform_specific(json::Cursor& c, PlatformSpecific<bool>& out) { return read_value(c, out); }

// Each reads one complete text into a fresh record through read_document.
Result<NorvConfig> read_norv_config(std::string_view json_text) {
  return records::read_document<NorvConfig>(json_text);
}
Result<WindowConfig> read_window_config(std::string_view json_text) {
  return records::read_document<WindowConfig>(json_text);
}
Result<PlatformSpecific<std::string>> read_platform_specific_text(std::string_view json_text) {
  return records::read_document<PlatformSpecific<std::string>>(json_text);
}
Result<PlatformSpecific<bool>> read_platform_specific_bool(std::string_view json_text) {
  return records::read_document<PlatformSpecific<bool>>(json_text);
}

nlohmann::json write_window_config(const WindowConfig& w) {
  // nlohmann::json's default object type is a sorted map, so the keys come out in ascending byte
  // order whatever the order of the assignments below.
  nlohmann::json o = nlohmann::json::object();
  o["url"] = w.url;
  o["hide_title_bar"] = w.hide_title_bar;
  o["transparent_title_bar"] = w.transparent_title_bar;
  o["hide_window_decorations"] = w.hide_window_decorations;
  o["fullscreen"] = w.fullscreen;
  o["maximize"] = w.maximize;
  o["width"] = w.width;
  o["height"] = w.height;
  o["resizable"] = w.resizable;
  o["url_type"] = w.url_type;
  o["always_on_top"] = w.always_on_top;
  o["dark_mode"] = w.dark_mode;
  o["disabled_web_shortcuts"] = w.disabled_web_shortcuts;
  o["activation_shortcut"] = w.activation_shortcut;
  o["hide_on_close"] = w.hide_on_close;
  o["incognito"] = w.incognito;
  o["restore_last_url"] = w.restore_last_url;
  o["password_autosave"] = w.password_autosave;
  // An absent title is written as null rather than left out, so the object always carries all 32
  // keys.
  o["title"] = w.title ? nlohmann::json(*w.title) : nlohmann::json(nullptr);
  o["enable_wasm"] = w.enable_wasm;
  o["new_window"] = w.new_window;
  o["start_to_tray"] = w.start_to_tray;
  o["force_internal_navigation"] = w.force_internal_navigation;
  o["internal_url_regex"] = w.internal_url_regex;
  o["enable_find"] = w.enable_find;
  o["navigation_buttons"] = w.navigation_buttons;
  o["hide_dock_icon"] = w.hide_dock_icon;
  o["site_styles"] = w.site_styles;
  o["zoom"] = w.zoom;
  o["min_width"] = w.min_width;
  o["min_height"] = w.min_height;
  o["ignore_certificate_errors"] = w.ignore_certificate_errors;
  return o;
}

NorvConfig clone_norv_config(const NorvConfig& config) {
  // Every member is a value (strings, lists of values, plain records), so the
  // copy shares nothing with the original.
  return NorvConfig(config);
}

}  // namespace norv
