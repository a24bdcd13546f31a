#pragma once
#include <string_view>

namespace norv::shell {

// Whether the space-separated browser-argument text holds `flag` as a whole
// argument. The layer maps the arguments it has a web-view setting for.
inline bool has_browser_argument(std::string_view arguments, std::string_view flag) {
  std::size_t at = 0;
  while ((at = arguments.find(flag, at)) != std::string_view::npos) {
    const std::size_t end = at + flag.size();
    if ((at == 0 || arguments[at - 1] == ' ') && (end == arguments.size() || arguments[end] == ' ')) return true;
    at = end;
  }
  return false;
}

}  // namespace norv::shell
