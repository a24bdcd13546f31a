// Watches a few pixels of the screen for the real-window tests: prints
// "<epoch ms> <x>,<y> <rrggbb>" for each point's first colour and for every
// change after, until the given milliseconds have passed.
//   norv_pixel_watch <milliseconds> <x>,<y> [<x>,<y> ...]
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Point {
  int x, y;
  long colour = -1;
};

long colour_at(GdkWindow* root, const Point& p) {
  GdkPixbuf* pixel = gdk_pixbuf_get_from_window(root, p.x, p.y, 1, 1);
  if (!pixel) return -1;
  const guchar* rgb = gdk_pixbuf_read_pixels(pixel);
  const long colour = (long{rgb[0]} << 16) | (long{rgb[1]} << 8) | rgb[2];
  g_object_unref(pixel);
  return colour;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: norv_pixel_watch <milliseconds> <x>,<y> ... (under an X display)\n");
    return 2;
  }
  const gint64 until = g_get_monotonic_time() + std::atol(argv[1]) * 1000;
  std::vector<Point> points;
  for (int i = 2; i < argc; ++i) {
    Point p{};
    if (std::sscanf(argv[i], "%d,%d", &p.x, &p.y) == 2) points.push_back(p);
  }
  GdkWindow* root = gdk_get_default_root_window();
  while (g_get_monotonic_time() < until) {
    for (auto& p : points) {
      const long colour = colour_at(root, p);
      if (colour == p.colour) continue;
      p.colour = colour;
      std::printf("%lld %d,%d %06lx\n", static_cast<long long>(g_get_real_time() / 1000), p.x, p.y, colour);
      std::fflush(stdout);
    }
    g_usleep(2000);
  }
  return 0;
}
