// Times what start-up and every page command pay for the records and the
// permission model: reading the embedded norv.json and application
// configuration, building the application context on its thread, and one
// permission check.
//   cmake --build build --target records_bench && build/bench/records_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/local_origin.h"
#include "config/app_config.h"
#include "config/config.h"
#include "config/documents.h"
#include "startup/app_context.h"

namespace {

// Runs body repeat times in each round, divides that round's time by repeat, and keeps the lowest
// per-call figure over all rounds; e.g. a round of 1000 calls taking 2,400 us gives 2.4 us, and a
// later round at 2,100 us lowers it to 2.1 us.
template <class F>
double best_microseconds(int rounds, int repeat, F&& body) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i) body();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / repeat);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // No argument gives 5 rounds; zero, negative or non-numeric text, which atoi reads as 0 or less,
  // is raised to 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Each step ANDs its success in, so a failure anywhere shows only after all timings have run, as
  // exit status 1.
  bool ok = true;
  const double norv_us =
      best_microseconds(rounds, 1000, [&] { ok &= norv::read_norv_config(norv::norv_json_text()).ok(); });
  const double app_us =
      best_microseconds(rounds, 1000, [&] { ok &= norv::read_app_config(norv::app_config_text()).ok(); });
  // Only 20 calls a round here, against 1000 and 100000 for the reads and checks; the contexts
  // built are discarded.
  const double build_us = best_microseconds(rounds, 20, [] { norv::build_app_context(nullptr); });
  const double context_us = best_microseconds(rounds, 20, [] { norv::create_context(nullptr); });
  const norv::permissions::PermissionModel model = norv::built_in_permissions();
  // check_command's result is empty when the command is admitted and holds a value when it is
  // refused, as the two printed labels pair them, so each lambda asserts the outcome expected for
  // its command, window label and origin.
  const double check_us = best_microseconds(rounds, 100000, [&] {
    ok &= !model.check_command("window.toggle_maximize", "norv-popup-12", norv::kAssetOrigin);
  });
  const double refuse_us = best_microseconds(
      rounds, 100000, [&] { ok &= model.check_command("window.destroy", "norv", norv::kAssetOrigin).has_value(); });
  if (!ok) {
    std::fprintf(stderr, "a step failed\n");
    return 1;
  }
  std::printf("%-40s %10.2f us\n", "read norv.json (1,711 bytes)", norv_us);
  std::printf("%-40s %10.2f us\n", "read the application configuration", app_us);
  std::printf("%-40s %10.2f us\n", "build_app_context", build_us);
  std::printf("%-40s %10.2f us\n", "create_context (thread, build, join)", context_us);
  std::printf("%-40s %10.3f us\n", "permission check, admitted", check_us);
  std::printf("%-40s %10.3f us\n", "permission check, refused", refuse_us);
  return 0;
}
