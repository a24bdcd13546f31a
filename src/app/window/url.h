#pragma once
// The few address facts the window builder needs, from libcurl's URL parser.
#include <optional>
#include <string>
#include <string_view>

namespace norv::window {

struct ParsedUrl {
  std::string scheme;  // lower case
  std::string host;    // empty when the address has none
  std::optional<unsigned> port;
  std::string text;  // the serialised address
};

// Leading and trailing spaces and control characters are ignored; nothing
// when the text is no absolute address.
std::optional<ParsedUrl> parse_url(std::string_view text);

// The address without user name, password and fragment; nothing when it does
// not parse.
std::optional<std::string> without_credentials_and_fragment(std::string_view text);

}  // namespace norv::window
