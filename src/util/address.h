#pragma once
// Web addresses: parsed by libcurl's URL API, with the normalisations the
// shell relies on (lower-case scheme and host, default ports dropped, an empty
// path as "/", surrounding spaces and control characters ignored, tabs and
// newlines removed, backslashes as slashes in the hierarchical part of the web
// schemes). Addresses without "//" after the scheme ("about:blank",
// "mailto:a@b.c") are kept whole as opaque addresses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace norv::address {

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string user;
  std::string password;
  std::string host;                     // lower case; IPv6 in brackets; empty when none
  std::optional<std::uint16_t> port;    // only a port that is not the scheme's default
  std::string path;                     // "/..." for hierarchical addresses; the rest for opaque ones
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
  bool opaque = false;                  // "scheme:rest" without an authority

  // The whole address, credentials and fragment included.
  std::string serialize() const;
  // The port in use: the explicit one, else the scheme's default (0 when none).
  std::uint16_t effective_port() const;
  // "scheme://host[:port]" with a non-default port; "null" for an opaque
  // address or one without a host.
  std::string origin() const;
  // The same address without user name, password and fragment.
  Url without_credentials_and_fragment() const;

  bool operator==(const Url&) const = default;
};

// The default port of a scheme, if it has one (http 80, https 443, ws 80,
// wss 443, ftp 21, socks5 1080 ...).
std::optional<std::uint16_t> default_port(std::string_view scheme);

// An absolute address, or the parser's error text.
Result<Url> parse_url(std::string_view text);

// `reference` (absolute or relative, like a Location header) resolved against `base`.
Result<Url> resolve_url(const Url& base, std::string_view reference);

// Scheme, host and port are the same (opaque addresses have no origin).
bool same_origin(const Url& a, const Url& b);

}  // namespace norv::address
