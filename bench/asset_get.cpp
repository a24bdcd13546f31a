// Times AssetProvider::get for every entry of the built-in table: the cost a
// page pays when it loads a page or a music track from the local origin.
//   build/bench/asset_get [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "assets/assets.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const norv::AssetProvider provider(norv::asset_table(), norv::csp_hashes());
  std::printf("%-36s %12s %12s %10s %10s\n", "key", "stored", "decoded", "min ms", "MB/s");
  for (const auto& entry : provider.iterate()) {
    double best = 1e300;
    std::size_t decoded = 0;
    for (int i = 0; i < rounds; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const auto bytes = provider.get(entry.key);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      if (!bytes) {
        std::fprintf(stderr, "%.*s does not decode\n", static_cast<int>(entry.key.size()), entry.key.data());
        return 1;
      }
      decoded = bytes->size();
      best = std::min(best, took.count());
    }
    std::printf("%-36.*s %12zu %12zu %10.2f %10.0f\n", static_cast<int>(entry.key.size()), entry.key.data(),
                entry.data.size(), decoded, best, decoded / 1e3 / std::max(best, 1e-6));
  }
  return 0;
}
