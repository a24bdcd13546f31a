// What a fresh shared-memory picture costs a frame on this machine. Painting
// without compositing, the web engine hands each frame to the window in a new
// shared-memory buffer (memfd_create, mmap, munmap once a frame in both of its
// processes), and the kernel faults in and zeroes every page of it as it is
// painted; a reused mapping is only written. Times, over ROUNDS rounds, a
// fresh window-sized buffer made, mapped, written through, unmapped and
// closed, the write alone within that, and the same write into one mapping
// kept from round to round; prints the min, median and max of each.
//   cmake --build build --target shared_picture_bench
//   build/bench/shared_picture_bench [ROUNDS] [WIDTH HEIGHT]
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "shared_picture_bench: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

// A new shared buffer of `bytes`, mapped for writing; the caller unmaps and closes it.
unsigned char* map_fresh(std::size_t bytes, int& fd) {
  fd = memfd_create("shared-picture-bench", MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create");
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) fail("ftruncate");
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) fail("mmap");
  return static_cast<unsigned char*>(pixels);
}

// Every pixel written, as a frame painted over the whole window writes it.
void paint(unsigned char* pixels, std::size_t bytes, int round) {
  std::memset(pixels, round & 0xff, bytes);
  // Read back, so the writes cannot be dropped.
  volatile unsigned char sink = pixels[bytes - 1];
  (void)sink;
}

void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s %8.3f %8.3f %8.3f\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

std::string first_line(const char* path) {
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return "(unreadable)";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const long width = argc > 3 ? std::max(1, std::atoi(argv[2])) : 1280;
  const long height = argc > 3 ? std::max(1, std::atoi(argv[3])) : 800;
  const auto bytes = static_cast<std::size_t>(width * height * 4);

  utsname system{};
  uname(&system);
  std::printf("kernel %s; shared memory's huge pages: %s\n", system.release,
              first_line("/sys/kernel/mm/transparent_hugepage/shmem_enabled").c_str());
  std::printf("a %ld x %ld picture (%.1f MB), %d rounds, ms:\n", width, height, bytes / 1e6, rounds);
  std::printf("%-44s %8s %8s %8s\n", "", "min", "median", "max");

  std::vector<double> fresh, fresh_write, reused;
  int reused_fd = -1;
  unsigned char* kept = map_fresh(bytes, reused_fd);
  paint(kept, bytes, 0);
  // A few rounds first, so that neither side pays for the first touch of the allocator or the cache.
  const int warm = 5;
  for (int round = 0; round < rounds + warm; ++round) {
    const auto start = Clock::now();
    int fd = -1;
    unsigned char* pixels = map_fresh(bytes, fd);
    const auto write_start = Clock::now();
    paint(pixels, bytes, round);
    const double write_ms = milliseconds_since(write_start);
    if (munmap(pixels, bytes) != 0) fail("munmap");
    close(fd);
    const double fresh_ms = milliseconds_since(start);

    const auto reused_start = Clock::now();
    paint(kept, bytes, round);
    const double reused_ms = milliseconds_since(reused_start);
    if (round < warm) continue;
    fresh.push_back(fresh_ms);
    fresh_write.push_back(write_ms);
    reused.push_back(reused_ms);
  }
  munmap(kept, bytes);
  close(reused_fd);

  report("fresh: made, mapped, written, unmapped", fresh);
  report("  of which the write (the pages faulted in)", fresh_write);
  report("reused: the same mapping written again", reused);
  return 0;
}
