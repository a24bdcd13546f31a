#pragma once
// Sizes and places on the desktop, in logical units unless said otherwise.

namespace norv::shell {

struct Size {
  double width = 0;
  double height = 0;
};

struct Point {
  double x = 0;
  double y = 0;
};

// The primary monitor: its size in physical pixels and its scale factor.
struct Monitor {
  double width_px = 0;
  double height_px = 0;
  double scale = 1;
};

// A rectangle of the desktop in logical units.
struct Area {
  double x = 0, y = 0, width = 0, height = 0;
  bool intersects(const Area& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

}  // namespace norv::shell
