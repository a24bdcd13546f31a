/*
 * Finds an injected script's text by exact file name with a linear scan of kScripts; with no match
 * it gives an empty view.
 */
#include "inject/scripts.h"

#include <cstddef>
#include <utility>

namespace norv::inject {

extern const std::pair<std::string_view, std::string_view> kScripts[];
extern const std::size_t kScriptCount;

std::string_view script(std::string_view file_name) {
  for (std::size_t i = 0; i < kScriptCount; ++i)
    if (kScripts[i].first == file_name) return kScripts[i].second;
  return {};
}

}  // namespace norv::inject
