#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// One entry of the embedded asset table: a path key such as "/index.html" and
// the file's bytes compressed with brotli.
struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> data;
};

// The asset table and its content-security hashes, as handed to the window
// shell. Entries are decompressed only when asked for; nothing is copied at
// start.
class AssetProvider {
 public:
  AssetProvider(std::span<const EmbeddedAsset> table, std::vector<std::string> global_script_hashes);

  // The decoded bytes of the entry with exactly this key; nothing when the key
  // is absent or its data does not decompress.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // Every (key, stored data) pair, sorted by key.
  std::span<const EmbeddedAsset> iterate() const { return table_; }

  // The global hash list together with the page's own (always empty here).
  std::vector<std::string> hashes_for_page(std::string_view key) const;

 private:
  std::span<const EmbeddedAsset> table_;
  std::vector<std::string> global_script_hashes_;
};

// The table built into this executable, and its one global script hash.
std::span<const EmbeddedAsset> asset_table();
std::vector<std::string> csp_hashes();

}  // namespace norv
