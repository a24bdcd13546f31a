/*
 * Supplies the tray picture as 512×512 RGBA pixels and a list of PNG window icons. When
 * NORV_HAVE_ICONS is set, both come from byte ranges linked into the executable, each bounded by a
 * start and an end symbol. Otherwise the tray picture is generated once as a white disc and the
 * icon list is empty. The returned spans point at static storage, so they stay valid for the life
 * of the program.
 */
#include "context/icons.h"

#include <array>
#include <vector>

#if NORV_HAVE_ICONS
// Declares the unmangled start and end symbols for one embedded blob.
#define NORV_EMBEDDED(name)                    \
  extern "C" const std::uint8_t name[];        \
  extern "C" const std::uint8_t name##_end[];
NORV_EMBEDDED(norv_icon_tray_rgba)
NORV_EMBEDDED(norv_icon_app_256)
NORV_EMBEDDED(norv_icon_app_128)
NORV_EMBEDDED(norv_icon_app_64)
NORV_EMBEDDED(norv_icon_app_48)
NORV_EMBEDDED(norv_icon_app_32)
NORV_EMBEDDED(norv_icon_app_24)
NORV_EMBEDDED(norv_icon_app_16)
#undef NORV_EMBEDDED
#endif

namespace norv {

namespace {
// The tray image's width and height in pixels. Its buffer holds kTraySize × kTraySize × 4 bytes.
constexpr std::uint32_t kTraySize = 512;

#if NORV_HAVE_ICONS
std::span<const std::uint8_t> bytes(const std::uint8_t* begin, const std::uint8_t* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}
#else
// Until the media build provides the picture: a white disc on transparent.
const std::vector<std::uint8_t>& placeholder_tray_pixels() {
  // Built once, on first use, in a function-local static, so the span handed out stays valid.
  static const std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> out(std::size_t{kTraySize} * kTraySize * 4, 0);
    // The centre is 256 and the radius 240, leaving a 16-pixel transparent margin.
    const int centre = kTraySize / 2, radius = kTraySize / 2 - 16;
    for (int y = 0; y < static_cast<int>(kTraySize); ++y) {
      for (int x = 0; x < static_cast<int>(kTraySize); ++x) {
        const int dx = x - centre, dy = y - centre;
        // Pixels outside the circle keep their zero bytes, which leaves them fully transparent.
        if (dx * dx + dy * dy > radius * radius) continue;
        std::uint8_t* p = &out[(std::size_t(y) * kTraySize + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
    return out;
  }();
  return pixels;
}
#endif
}  // namespace

RgbaImage tray_icon_image() {
#if NORV_HAVE_ICONS
  return {kTraySize, kTraySize, bytes(norv_icon_tray_rgba, norv_icon_tray_rgba_end)};
#else
  return {kTraySize, kTraySize, placeholder_tray_pixels()};
#endif
}

// Seven PNG images, largest first, held in a static array so that the returned span keeps pointing
// at live storage.
std::span<const std::span<const std::uint8_t>> window_icon_pngs() {
#if NORV_HAVE_ICONS
  static const std::array<std::span<const std::uint8_t>, 7> images{
      bytes(norv_icon_app_256, norv_icon_app_256_end), bytes(norv_icon_app_128, norv_icon_app_128_end),
      bytes(norv_icon_app_64, norv_icon_app_64_end),   bytes(norv_icon_app_48, norv_icon_app_48_end),
      bytes(norv_icon_app_32, norv_icon_app_32_end),   bytes(norv_icon_app_24, norv_icon_app_24_end),
      bytes(norv_icon_app_16, norv_icon_app_16_end)};
  return images;
#else
  // Without embedded media there are no window icons, and an empty span is returned.
  return {};
#endif
}

}  // namespace norv
