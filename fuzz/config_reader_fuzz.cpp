// Fuzz target for the configuration readers: any byte string gives a record
// or one error text with its position, never a crash, a stray exception or
// unbounded recursion; a window entry that reads also survives a round trip
// through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "config/app_config.h"
#include "config/config.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// "... at line L column C" with L >= 1.
bool has_position(const std::string& error) {
  const std::size_t at = error.rfind(" at line ");
  if (at == std::string::npos || at == 0) return false;
  const std::size_t column = error.find(" column ", at + 9);
  if (column == std::string::npos || column == at + 9) return false;
  for (std::size_t i = at + 9; i < column; ++i) {
    if (error[i] < '0' || error[i] > '9') return false;
  }
  if (error[at + 9] == '0') return false;
  const std::size_t digits = column + 8;
  if (digits >= error.size()) return false;
  for (std::size_t i = digits; i < error.size(); ++i) {
    if (error[i] < '0' || error[i] > '9') return false;
  }
  return true;
}

template <class R>
void check_outcome(const R& result) {
  if (!result.ok()) require(has_position(result.error()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto norv = norv::read_norv_config(text);
  check_outcome(norv);
  if (norv.ok()) {
    require(norv::clone_norv_config(norv.value()) == norv.value());
  }

  auto window = norv::read_window_config(text);
  check_outcome(window);
  if (window.ok()) {
    const std::string written = norv::write_window_config(window.value()).dump();
    auto again = norv::read_window_config(written);
    require(again.ok());
    // Compare the written forms: NaN cannot occur, and -0.0 equals 0.0.
    require(norv::write_window_config(again.value()).dump() == written);
  }

  check_outcome(norv::read_platform_specific_text(text));
  check_outcome(norv::read_platform_specific_bool(text));
  check_outcome(norv::read_app_config(text));
  return 0;
}
