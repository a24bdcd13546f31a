#include "assets/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "util/log.h"

namespace norv {

namespace {

bool key_less(const EmbeddedAsset& entry, std::string_view key) { return entry.key < key; }

// Decodes one whole brotli stream. Anything short of a complete stream with no
// bytes after it is a failure.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  // Pages shrink to a third or a quarter, media hardly at all: start near the
  // likely size and grow by half when it falls short.
  std::vector<std::uint8_t> out(data.size() < (1u << 20) ? data.size() * 4 + 64 : data.size() + data.size() / 8);
  std::size_t available_in = data.size();
  const std::uint8_t* next_in = data.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = static_cast<std::size_t>(next_out - out.data());
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;
      break;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    out.resize(out.size() + out.size() / 2);
  }
  out.resize(written);
  // Keep a large file's slack out of the page's memory.
  if (out.capacity() - written > written / 8) out.shrink_to_fit();
  return out;
}

}  // namespace

AssetProvider::AssetProvider(std::span<const EmbeddedAsset> table, std::vector<std::string> global_script_hashes)
    : table_(table), global_script_hashes_(std::move(global_script_hashes)) {
  const auto out_of_order = std::adjacent_find(
      table_.begin(), table_.end(), [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return !(a.key < b.key); });
  if (out_of_order != table_.end()) {
    throw std::invalid_argument("asset table is not sorted by unique key at " + std::string(out_of_order->key));
  }
}

std::optional<std::vector<std::uint8_t>> AssetProvider::get(std::string_view key) const {
  const auto entry = std::lower_bound(table_.begin(), table_.end(), key, key_less);
  if (entry == table_.end() || entry->key != key) return std::nullopt;
  auto bytes = decompress(entry->data);
  if (!bytes) log_line("asset " + std::string(key) + " does not decompress; treated as absent");
  return bytes;
}

std::vector<std::string> AssetProvider::hashes_for_page(std::string_view) const {
  // No page has hashes of its own, so every key gets the global list.
  return global_script_hashes_;
}

}  // namespace norv
