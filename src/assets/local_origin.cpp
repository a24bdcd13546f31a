/*
 * Maps between addresses on the local asset origin and keys of the asset table. It builds origin
 * URLs, decodes request paths to keys, tests whether a URL is on the origin and picks a content
 * type by extension.
 */
#include "assets/local_origin.h"

#include <array>
#include <utility>

namespace norv {

std::string local_asset_url(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  std::string url(kAssetOrigin);
  url += '/';
  url += text;
  return url;
}

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string asset_key_for_path(std::string_view path) {
  if (path.empty() || path.front() != '/') return {};
  std::string key;
  key.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    // Only a % followed by two hex digits is decoded: "/a%20b" gives "/a b", while "%zz" or a
    // trailing "%4" stays as typed.
    if (c == '%' && i + 2 < path.size()) {
      int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        c = static_cast<char>(hi * 16 + lo);
        i += 2;
      }
    }
    if (c == '\0') return {};
    key.push_back(c);
  }
  return key;
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".ttf", "font/ttf"},
      {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".svg", "image/svg+xml"},
  }};
  for (const auto& [ext, type] : kTypes) {
    // The key must be longer than the extension, so a bare ".js" falls through to the octet-stream
    // type.
    if (key.size() > ext.size() && key.ends_with(ext)) return type;
  }
  return "application/octet-stream";
}

bool is_local_asset_url(std::string_view url) {
  return url.starts_with(kAssetOrigin) && (url.size() == kAssetOrigin.size() || url[kAssetOrigin.size()] == '/' ||
                                           url[kAssetOrigin.size()] == '?' || url[kAssetOrigin.size()] == '#');
}

}  // namespace norv
