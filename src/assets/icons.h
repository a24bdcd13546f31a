#pragma once
#include <cstdint>
#include <span>

namespace norv {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> pixels;  // width * height * 4 bytes, row by row
};

// The tray entry's picture: 512 x 512, 8-bit RGBA.
RgbaImage tray_icon_image();

// The program's own icon as PNG images of 256, 128, 64, 48, 32, 24 and 16
// pixels square, largest first.
std::span<const std::span<const std::uint8_t>> window_icon_pngs();

}  // namespace norv
