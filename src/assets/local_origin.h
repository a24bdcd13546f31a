#pragma once
#include <string>
#include <string_view>

namespace norv {

// The local asset origin: the custom scheme that serves the asset table.
inline constexpr std::string_view kAssetScheme = "norv";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::string_view kAssetOrigin = "norv://localhost";

// An address text resolved against the local asset origin ("index.html"
// becomes "norv://localhost/index.html").
std::string local_asset_url(std::string_view text);

// Whether an address is on the local asset origin.
bool is_local_asset_url(std::string_view url);

// The asset-table key for a path of the local asset origin: percent escapes
// decoded; nothing when the path is not absolute or decodes to a NUL byte.
std::string asset_key_for_path(std::string_view path);

// The content type served for an asset key, by its file extension.
std::string_view content_type_for(std::string_view key);

}  // namespace norv
