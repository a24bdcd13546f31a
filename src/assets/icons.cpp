/*
 * Exposes icon data linked into the executable as begin/end symbol pairs, wrapping each pair in a
 * byte span without copying. There is one raw RGBA tray image of fixed square size and seven
 * window-icon PNGs, largest first.
 */
#include "assets/icons.h"

#include <array>

// Linked in from the icon build's outputs (norv_embed_files in CMakeLists.txt).
#define NORV_EMBEDDED(name)             \
  extern "C" const std::uint8_t name[]; \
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

namespace norv {

namespace {
constexpr std::uint32_t kTraySize = 512;

// The length is end minus begin, so each _end symbol must sit directly after its data's last byte.
std::span<const std::uint8_t> bytes(const std::uint8_t* begin, const std::uint8_t* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

RgbaImage tray_icon_image() { return {kTraySize, kTraySize, bytes(norv_icon_tray_rgba, norv_icon_tray_rgba_end)}; }

std::span<const std::span<const std::uint8_t>> window_icon_pngs() {
  // Built once on the first call, so the span returned stays valid for the rest of the program.
  static const std::array<std::span<const std::uint8_t>, 7> images{
      bytes(norv_icon_app_256, norv_icon_app_256_end), bytes(norv_icon_app_128, norv_icon_app_128_end),
      bytes(norv_icon_app_64, norv_icon_app_64_end),   bytes(norv_icon_app_48, norv_icon_app_48_end),
      bytes(norv_icon_app_32, norv_icon_app_32_end),   bytes(norv_icon_app_24, norv_icon_app_24_end),
      bytes(norv_icon_app_16, norv_icon_app_16_end)};
  return images;
}

}  // namespace norv
