/*
 * Turns address text into Url values. parse_url cleans the input and finds the scheme. A non-web
 * address without "//" is kept as opaque; web-scheme forms that browsers accept are mended, and
 * the rest goes to a libcurl CURLU handle whose parts from_handle reads back, lower-cased and with
 * default ports removed. resolve_url loads the base's serialized form into a handle and sets the
 * reference on top, so libcurl resolves it. The default_port table serves both the parser and
 * effective_port.
 */
#include "util/address.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace norv::address {

namespace {

struct DefaultPort {
  std::string_view scheme;
  std::uint16_t port;
};
// Looked up by the exact, already lower-cased scheme. A scheme outside the table has no default:
// any nonzero explicit port of it is kept, and its effective port without one is 0.
constexpr std::array<DefaultPort, 10> kDefaultPorts{{{"http", 80},
                                                     {"https", 443},
                                                     {"ws", 80},
                                                     {"wss", 443},
                                                     {"ftp", 21},
                                                     {"socks4", 1080},
                                                     {"socks4a", 1080},
                                                     {"socks5", 1080},
                                                     {"socks5h", 1080},
                                                     {"socks", 1080}}};

// Schemes whose backslashes count as slashes, as browsers read them.
bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// Lowers ASCII letters only, whatever the C locale is.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) { return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string clean_input(std::string_view text) {
  // Bytes up to 0x20 cover the C0 controls and space. Input made only of them ends empty, which
  // scheme_of then rejects.
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// The scheme of an absolute address ("https" of "https://..."), or nothing.
std::optional<std::string> scheme_of(std::string_view text) {
  // The scheme must start with a letter and run up to a ':'. "1http:" and "example.com" yield
  // nothing, but "localhost:8080" yields the scheme "localhost".
  if (text.empty() || !is_alpha(text[0])) return std::nullopt;
  std::size_t i = 1;
  while (i < text.size() && is_scheme_char(text[i])) ++i;
  if (i >= text.size() || text[i] != ':') return std::nullopt;
  return to_lower(text.substr(0, i));
}

void slashes_for_backslashes(std::string& text) {
  const std::size_t end = std::min(text.find('?'), text.find('#'));
  for (std::size_t i = 0; i < text.size() && i < end; ++i) {
    if (text[i] == '\\') text[i] = '/';
  }
}

Url parse_opaque(std::string scheme, std::string_view rest) {
  Url url;
  url.scheme = std::move(scheme);
  url.opaque = true;
  // The fragment is split off first, so a '?' after '#' stays in it: "mailto:a?b#c?d" gives the
  // query "b" and the fragment "c?d".
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = rest;
  return url;
}

struct CurlUrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Schemes libcurl does not know are accepted, and characters it would refuse are percent-encoded
// instead of failing the parse.
constexpr unsigned kSetFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE;

std::optional<std::string> get_part(CURLU* handle, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  // A part the address lacks, such as a user or a query, comes back as an error code and is read
  // here as nothing.
  if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string out(value);
  // The text was allocated by libcurl, so it is freed with curl_free once copied.
  curl_free(value);
  return out;
}

Result<Url> from_handle(CURLU* handle) {
  Url url;
  url.scheme = to_lower(get_part(handle, CURLUPART_SCHEME).value_or(""));
  url.user = get_part(handle, CURLUPART_USER).value_or("");
  url.password = get_part(handle, CURLUPART_PASSWORD).value_or("");
  // International host names in their ASCII form where this libcurl can convert them.
#ifdef CURLU_PUNYCODE
  auto host = get_part(handle, CURLUPART_HOST, CURLU_PUNYCODE);
  if (!host) host = get_part(handle, CURLUPART_HOST);
#else
  auto host = get_part(handle, CURLUPART_HOST);
#endif
  url.host = to_lower(host.value_or(""));
  if (auto port = get_part(handle, CURLUPART_PORT)) {
    const auto value = static_cast<std::uint16_t>(std::stoul(*port));
    if (value != default_port(url.scheme).value_or(0)) url.port = value;
  }
  url.path = get_part(handle, CURLUPART_PATH).value_or("/");
  // Both a missing and an empty path end as "/".
  if (url.path.empty()) url.path = "/";
  url.query = get_part(handle, CURLUPART_QUERY);
  url.fragment = get_part(handle, CURLUPART_FRAGMENT);
  return Result<Url>::success(std::move(url));
}

Result<Url> failure(std::string text) { return Result<Url>::failure(std::move(text)); }

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const DefaultPort& entry : kDefaultPorts) {
    if (entry.scheme == scheme) return entry.port;
  }
  return std::nullopt;
}

std::string Url::serialize() const {
  std::string out = scheme + ":";
  // An opaque address has no "//" and no authority, so "mailto:x?y" comes back as scheme, path and
  // query.
  if (!opaque) {
    out += "//";
    // The '@' appears whenever either credential is set; a password alone gives ":pw@".
    if (!user.empty() || !password.empty()) {
      out += user;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::uint16_t Url::effective_port() const { return port ? *port : default_port(scheme).value_or(0); }

std::string Url::origin() const {
  // Every opaque or hostless address gets the literal origin "null".
  if (opaque || host.empty()) return "null";
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

Url Url::without_credentials_and_fragment() const {
  Url copy = *this;
  copy.user.clear();
  copy.password.clear();
  copy.fragment.reset();
  return copy;
}

Result<Url> parse_url(std::string_view text) {
  // libcurl takes C strings: a NUL byte would silently cut the address short.
  if (text.find('\0') != std::string_view::npos) return failure("the address holds a NUL byte");
  std::string input = clean_input(text);
  const auto scheme = scheme_of(input);
  if (!scheme) return failure("relative URL without a base");
  const bool web = is_web_scheme(*scheme);
  if (web) slashes_for_backslashes(input);
  std::string after = input.substr(scheme->size() + 1);
  if (!after.starts_with("//")) {
    if (!web) return Result<Url>::success(parse_opaque(*scheme, after));
    if (*scheme == "file") {
      after = "//" + after;  // "file:/etc/x" is "file:///etc/x"
    } else {
      // "http:example.com" and "http:/example.com" name a host, as browsers read them.
      after = "//" + after.substr(after.find_first_not_of('/') == std::string::npos ? after.size()
                                                                                    : after.find_first_not_of('/'));
    }
  }
  input = *scheme + ":" + after;
  CurlUrl handle(curl_url());
  if (!handle) return failure("out of memory");
  // Any text libcurl refuses becomes a failure with libcurl's own error message.
  const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), kSetFlags);
  if (code != CURLUE_OK) return failure(curl_url_strerror(code));
  return from_handle(handle.get());
}

Result<Url> resolve_url(const Url& base, std::string_view reference) {
  if (reference.find('\0') != std::string_view::npos) return failure("the address holds a NUL byte");
  std::string input = clean_input(reference);
  // A reference with its own scheme ignores the base and is parsed as an absolute address.
  if (scheme_of(input)) return parse_url(input);
  // An opaque base such as "about:blank" cannot take a relative reference.
  if (base.opaque) return failure("relative URL with a base that cannot hold one");
  if (is_web_scheme(base.scheme)) slashes_for_backslashes(input);
  CurlUrl handle(curl_url());
  if (!handle) return failure("out of memory");
  // The whole base goes in through serialize, and the second curl_url_set resolves the reference
  // against it. A failure of either set stops here with libcurl's message.
  CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, base.serialize().c_str(), kSetFlags);
  if (code == CURLUE_OK) code = curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), kSetFlags);
  if (code != CURLUE_OK) return failure(curl_url_strerror(code));
  return from_handle(handle.get());
}

bool same_origin(const Url& a, const Url& b) {
  // An opaque or hostless address matches nothing, not even itself.
  if (a.opaque || b.opaque || a.host.empty() || b.host.empty()) return false;
  return a.scheme == b.scheme && a.host == b.host && a.effective_port() == b.effective_port();
}

}  // namespace norv::address
