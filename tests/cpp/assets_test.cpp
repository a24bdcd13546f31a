#include "assets/assets.h"
#include "shell/shared_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace norv {
namespace {

using Bytes = std::vector<std::uint8_t>;

AssetProvider built_in() { return AssetProvider(asset_table(), csp_hashes()); }

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::span<const std::uint8_t> stored(std::string_view key) {
  for (const auto& entry : asset_table()) {
    if (entry.key == key) return entry.data;
  }
  ADD_FAILURE() << key << " is not in the table";
  return {};
}

TEST(EmbeddedAssetTable, HoldsExactlyThePagesAndMediaInKeyOrder) {
  std::vector<std::string_view> keys;
  for (const auto& entry : asset_table()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string_view>{
                      "/cli.js",
                      "/fonts/PressStart2P-Regular.ttf",
                      "/fresh_powder_avalanche.wav",
                      "/fresh_powder_loop_3min.ogg",
                      "/fresh_powder_loop_3min.wav",
                      "/game.html",
                      "/index.html",
                      "/murlo_icon_8bit.ico",
                      "/murlo_icon_8bit.png",
                  }));
}

TEST(EmbeddedAssetTable, EveryEntryDecodesToTheFileItWasPackedFrom) {
  const auto provider = built_in();
  ASSERT_FALSE(provider.iterate().empty());
  for (const auto& entry : provider.iterate()) {
    const auto decoded = provider.get(entry.key);
    ASSERT_TRUE(decoded) << entry.key;
    EXPECT_TRUE(*decoded == read_file(std::string(NORV_BINARY_DIR) + "/dist" + std::string(entry.key))) << entry.key;
  }
}

TEST(EmbeddedAssetTable, KeysMatchExactlyIncludingCase) {
  const auto provider = built_in();
  const auto page = provider.get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(std::string(page->begin(), page->end()).find("<html"), std::string::npos);
  for (const char* key : {"/Index.html", "index.html", "/index.html/", "/index.htm", "/index.html ", "", "/"}) {
    EXPECT_FALSE(provider.get(key)) << '"' << key << '"';
  }
}

TEST(EmbeddedAssetTable, PixelFontIsCarriedWhole) {
  const auto font = built_in().get("/fonts/PressStart2P-Regular.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->size(), 116008u);
  EXPECT_EQ(Bytes(font->begin(), font->begin() + 4), (Bytes{0x00, 0x01, 0x00, 0x00}));
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// The game plays the first six seconds once and then loops the rest, so both
// tracks end with a copy of their lead-in.
TEST(EmbeddedAssetTable, MusicTracksArePlainWavesThatEndWithTheirLeadIn) {
  constexpr std::size_t kHeaderBytes = 44, kFrameBytes = 4, kLeadInFrames = 288000;
  const struct {
    const char* key;
    std::size_t bytes;
  } tracks[] = {{"/fresh_powder_loop_3min.wav", 35712044}, {"/fresh_powder_avalanche.wav", 22123564}};
  for (const auto& track : tracks) {
    SCOPED_TRACE(track.key);
    const auto wav = built_in().get(track.key);
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->size(), track.bytes);
    const std::string text(wav->begin(), wav->begin() + kHeaderBytes);
    EXPECT_EQ(text.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(*wav, 4), track.bytes - 8);
    EXPECT_EQ(text.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(*wav, 16), 16u);
    EXPECT_EQ(le16(*wav, 20), 1);  // PCM
    EXPECT_EQ(le16(*wav, 22), 2);
    EXPECT_EQ(le32(*wav, 24), 48000u);
    EXPECT_EQ(le32(*wav, 28), 48000u * kFrameBytes);
    EXPECT_EQ(le16(*wav, 32), kFrameBytes);
    EXPECT_EQ(le16(*wav, 34), 16);
    EXPECT_EQ(text.substr(36, 4), "data");
    EXPECT_EQ(le32(*wav, 40), track.bytes - kHeaderBytes);

    const auto lead_in = wav->begin() + kHeaderBytes;
    const auto lead_in_bytes = static_cast<std::ptrdiff_t>(kLeadInFrames * kFrameBytes);
    EXPECT_TRUE(std::equal(lead_in, lead_in + lead_in_bytes, wav->end() - lead_in_bytes));
  }
}

TEST(EmbeddedAssetTable, EveryPageGetsTheOneGlobalScriptHash) {
  const auto provider = built_in();
  const auto hashes = provider.hashes_for_page("/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  const std::string& hash = hashes[0];
  EXPECT_EQ(hash.size(), 53u);
  EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='")) << hash;
  const std::string digest = hash.substr(8, 44);
  EXPECT_TRUE(std::all_of(digest.begin(), digest.end() - 1, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
  })) << hash;
  for (const char* key : {"/game.html", "/no-such-page.html", ""}) {
    EXPECT_EQ(provider.hashes_for_page(key), hashes) << key;
  }
}

// A table of our own around real compressed bytes, so each way of being
// broken sits next to an entry that is fine.
class BrokenEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto page = stored("/index.html");
    whole_.assign(page.begin(), page.end());
    truncated_.assign(page.begin(), page.begin() + page.size() / 2);
    trailing_ = whole_;
    trailing_.push_back(0);
  }

  Bytes whole_, truncated_, trailing_;
  const Bytes garbage_{0xde, 0xad, 0xbe, 0xef, 0x00, 0xff, 0x13, 0x37};
  const Bytes empty_file_{0x3b};  // the whole stream of a zero-byte file
};

TEST_F(BrokenEntries, ReadAsAbsentAndAreLoggedOnce) {
  const EmbeddedAsset table[] = {
      {"/empty.txt", empty_file_}, {"/garbage.bin", garbage_},    {"/no-data.bin", {}},
      {"/page.html", whole_},      {"/trailing.html", trailing_}, {"/truncated.html", truncated_},
  };
  const AssetProvider provider(table, {"'sha256-x'"});

  ASSERT_TRUE(provider.get("/page.html"));
  EXPECT_EQ(*provider.get("/page.html"), *built_in().get("/index.html"));
  ASSERT_TRUE(provider.get("/empty.txt"));
  EXPECT_TRUE(provider.get("/empty.txt")->empty());

  for (const char* key : {"/garbage.bin", "/no-data.bin", "/trailing.html", "/truncated.html"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(provider.get(key)) << key;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.starts_with("[Norv] ")) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(key), std::string::npos) << log;
  }
  // Iteration hands out the stored bytes untouched, broken or not.
  ASSERT_EQ(provider.iterate().size(), std::size(table));
  EXPECT_EQ(provider.iterate()[1].data.data(), garbage_.data());
}

TEST_F(BrokenEntries, AnUnsortedOrRepeatedTableIsRefused) {
  const EmbeddedAsset unsorted[] = {{"/b", whole_}, {"/a", whole_}};
  const EmbeddedAsset repeated[] = {{"/a", whole_}, {"/a", whole_}};
  EXPECT_THROW(AssetProvider(unsorted, {}), std::invalid_argument);
  EXPECT_THROW(AssetProvider(repeated, {}), std::invalid_argument);
}

}  // namespace
}  // namespace norv

namespace norv {
namespace {

// The decodes SharedAssets hands off, run when the test says.
struct ManualOffload {
  std::vector<std::pair<std::function<shell::SharedAssets::Bytes()>, std::function<void(shell::SharedAssets::Bytes)>>>
      queued;
  shell::SharedAssets::Offload offload() {
    return [this](auto work, auto done) { queued.emplace_back(std::move(work), std::move(done)); };
  }
  void run_all() {
    auto jobs = std::move(queued);
    queued.clear();
    for (auto& [work, done] : jobs) done(work());
  }
};

TEST(SharedAssets, EveryRequestOfAnEntrySharesOneDecode) {
  ManualOffload decodes;
  auto provider = std::make_shared<const AssetProvider>(asset_table(), csp_hashes());
  // Entries up to 1 MiB stay decoded within 1 MiB; the music does not.
  shell::SharedAssets shared(provider, decodes.offload(), 1 << 20, 1 << 20);

  std::vector<shell::SharedAssets::Bytes> music, page, missing;
  for (int i = 0; i < 40; ++i)
    shared.get("/fresh_powder_loop_3min.wav", [&](auto bytes) { music.push_back(std::move(bytes)); });
  shared.get("/index.html", [&](auto bytes) { page.push_back(std::move(bytes)); });
  shared.get("/no-such-file", [&](auto bytes) { missing.push_back(std::move(bytes)); });
  EXPECT_EQ(decodes.queued.size(), 3u) << "one decode per entry";
  decodes.run_all();
  ASSERT_EQ(music.size(), 40u);
  EXPECT_EQ(music.front()->size(), 35712044u);
  EXPECT_TRUE(std::all_of(music.begin(), music.end(), [&](auto& b) { return b == music.front(); }));
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing.front(), nullptr);

  // While a response holds the music, a new request gets the same bytes at once.
  shared.get("/fresh_powder_loop_3min.wav", [&](auto bytes) { music.push_back(std::move(bytes)); });
  EXPECT_TRUE(decodes.queued.empty());
  EXPECT_EQ(music.back(), music.front());

  // Once every response let go, the music is gone; the small page is kept.
  std::weak_ptr<const std::vector<std::uint8_t>> music_alive = music.front();
  music.clear();
  EXPECT_TRUE(music_alive.expired());
  page.clear();
  shared.get("/index.html", [&](auto bytes) { page.push_back(std::move(bytes)); });
  EXPECT_TRUE(decodes.queued.empty()) << "the page stays decoded";
  shared.get("/fresh_powder_loop_3min.wav", [&](auto bytes) { music.push_back(std::move(bytes)); });
  EXPECT_EQ(decodes.queued.size(), 1u) << "the music is decoded again";
}

}  // namespace
}  // namespace norv
