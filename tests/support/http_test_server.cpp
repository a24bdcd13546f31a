/*
 * Serves the download-test routes over HTTP on the loopback interface. The constructor binds an
 * ephemeral port and starts an accept thread. That thread polls with a timeout so it can notice
 * stopping_, and hands each connection to a detached thread that reads one request, records it,
 * answers by path and closes. mutex_ guards the recorded requests, the release flags and the
 * open-connection count. The destructor stops accepting, releases every waiting response, joins
 * the acceptor, then waits until the count is zero so no connection thread outlives the object.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

namespace norv::testing {
namespace {

// MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; the loop resends
// whatever a partial send left, and reports failure on an error or a zero-byte send.
bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool send_text(int fd, const std::string& text) { return send_all(fd, text.data(), text.size()); }

// Sends bytes [from, from + count) of the generated body.
bool send_body(int fd, std::uint64_t from, std::uint64_t count) {
  // test_body_byte(i) repeats after 8192 * 256 = 2097152 bytes: i * 31 mod 256 has period 256, and
  // (i >> 13) mod 256 has period 8192 * 256. For example, byte 2097152 gives 0 + 256, masked to 0,
  // the same as byte 0. The static is built once, on first use.
  static const std::vector<char> pattern = [] {
    // The pattern repeats every 8192 * 256 bytes; one period is sent in slices.
    std::vector<char> bytes(8192 * 256);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(test_body_byte(i));
    return bytes;
  }();
  while (count > 0) {
    // With from = 2097000 and count = 1000, the first slice is the 152 bytes up to the period end;
    // the next starts at offset 0 with the remaining 848.
    const std::uint64_t offset = from % pattern.size();
    const std::uint64_t n = std::min<std::uint64_t>(count, pattern.size() - offset);
    if (!send_all(fd, pattern.data() + offset, n)) return false;
    from += n;
    count -= n;
  }
  return true;
}

// '+' becomes a space, as in form-encoded queries; for example, "a+b%2Fc" decodes to "a b/c".
std::string percent_decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (text[i] == '+') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Parts split on '&'; empty parts are skipped, and a part without '=' gets an empty value. For
// example, "size=10&&gate" gives (size, 10) and (gate, ""). Repeated keys are all kept in order.
std::vector<std::pair<std::string, std::string>> query_pairs(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> out;
  std::stringstream in(query);
  std::string part;
  while (std::getline(in, part, '&')) {
    if (part.empty()) continue;
    const auto eq = part.find('=');
    out.emplace_back(percent_decode(part.substr(0, eq)),
                     eq == std::string::npos ? "" : percent_decode(part.substr(eq + 1)));
  }
  return out;
}

// Reason phrases for the codes the routes produce; any other code gets "Status".
std::string reason(int code) {
  switch (code) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    default: return "Status";
  }
}

// Every response declares its length and Connection: close. extra must be whole header lines, each
// ending in \r\n, and the body is sent separately by the caller.
std::string head(int code, std::uint64_t length, const std::string& extra = "") {
  return "HTTP/1.1 " + std::to_string(code) + " " + reason(code) + "\r\nContent-Length: " + std::to_string(length) +
         "\r\nConnection: close\r\n" + extra + "\r\n";
}

// Escapes only double quotes and backslashes.
std::string json_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

HttpTestServer::HttpTestServer() {
  // The address is zeroed, so its port is 0 and the kernel picks a free port, read back by
  // getsockname below.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 256) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    if (listener_ >= 0) ::close(listener_);
    throw std::system_error(error, std::generic_category(), "The test HTTP server cannot listen on the loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer() {
  // Order matters: stopping_ ends the accept loop, release() wakes stalled and held responses so
  // their threads can finish, and shutting the listener down makes the pending poll return before
  // the join.
  stopping_ = true;
  release();
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  std::unique_lock lock(mutex_);
  connections_cv_.wait(lock, [&] { return open_connections_ == 0; });
}

void HttpTestServer::release() {
  std::lock_guard lock(mutex_);
  // The flag stays set, so any /stall or /hold request arriving later does not wait at all.
  released_ = true;
  released_cv_.notify_all();
}

void HttpTestServer::release(const std::string& gate) {
  std::lock_guard lock(mutex_);
  released_gates_.insert(gate);
  released_cv_.notify_all();
}

std::vector<SeenRequest> HttpTestServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpTestServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 200 ms timeout means stopping_ is checked at least that often even with no connections
    // arriving.
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      // Counted before the thread starts, so the destructor's wait covers a connection whose
      // thread has not run yet.
      ++open_connections_;
    }
    std::thread([this, fd] {
      serve(fd);
      ::close(fd);
      // The count drops only after the socket is closed; the notify wakes the destructor's wait.
      std::lock_guard lock(mutex_);
      --open_connections_;
      connections_cv_.notify_all();
    }).detach();
  }
}

void HttpTestServer::serve(int fd) {
  std::string request;
  char buffer[4096];
  // Reads only up to the end of the headers; any request body is ignored. If the peer closes
  // first, nothing is recorded and no response is sent.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  SeenRequest seen;
  std::stringstream lines(request.substr(0, request.find("\r\n\r\n")));
  std::string line;
  // For a first line such as "GET /a?b HTTP/1.1", the method is skipped and target becomes "/a?b".
  std::getline(lines, line);
  {
    std::stringstream first(line);
    std::string method;
    first >> method >> seen.target;
  }
  while (std::getline(lines, line)) {
    // getline splits on '\n', leaving the '\r' of each CRLF line to drop here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // The value starts after the spaces following the colon; a repeated header name keeps its last
    // value.
    seen.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  {
    std::lock_guard lock(mutex_);
    // Recorded before answering, so a test that has received a response finds its request in
    // requests().
    requests_.push_back(seen);
  }

  const auto question = seen.target.find('?');
  const std::string path = seen.target.substr(0, question);
  const auto query = query_pairs(question == std::string::npos ? "" : seen.target.substr(question + 1));
  // Returns the first matching key, or fallback when the key is absent.
  const auto param = [&](const std::string& key, const std::string& fallback) {
    for (auto& [k, v] : query)
      if (k == key) return v;
    return fallback;
  };
  const auto number = [&](const std::string& key, std::uint64_t fallback) {
    return std::stoull(param(key, std::to_string(fallback)));
  };

  if (path.starts_with("/file/")) {
    const std::uint64_t size = number("size", 1000);
    // The body follows only if the head was sent.
    if (send_text(fd, head(200, size, "Content-Type: application/octet-stream\r\n"))) send_body(fd, 0, size);
  } else if (path.starts_with("/redirect/")) {
    // This strips "/redirect/". For /redirect/3/file/x?size=5, hops is 3, after is "/file/x", and
    // next is "/redirect/2/file/x". keep re-appends "?size=5", so the query, including code, rides
    // along every hop until hop 1 points at /file/x?size=5.
    const std::string rest = path.substr(10);
    const auto slash = rest.find('/');
    const int hops = std::stoi(rest.substr(0, slash));
    const std::string after = slash == std::string::npos ? "" : rest.substr(slash);
    const std::string next = hops > 1 ? "/redirect/" + std::to_string(hops - 1) + after : after;
    const std::string keep = question == std::string::npos ? "" : seen.target.substr(question);
    send_text(fd, head(static_cast<int>(number("code", 302)), 0, "Location: " + next + keep + "\r\n"));
  } else if (path == "/location") {
    // to is sent in its decoded form.
    send_text(fd, head(static_cast<int>(number("code", 302)), 0, "Location: " + param("to", "") + "\r\n"));
  } else if (path.starts_with("/status/")) {
    const std::string body = "status page";
    // The code comes from the path, for example 500 for /status/500, with an 11-byte body.
    send_text(fd, head(std::stoi(path.substr(8)), body.size()) + body);
  } else if (path == "/empty") {
    // A 204 response carries neither a Content-Length nor a body.
    send_text(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  } else if (path == "/cut" || path == "/stall" || path == "/hold") {
    const std::uint64_t size = number("size", 1000);
    const std::uint64_t send = number("send", 500);
    // All three routes claim size bytes and send the first send bytes. /cut then closes, /stall
    // waits and then closes short, and /hold waits and then sends from offset send, so its bytes
    // continue the same stream.
    if (!send_text(fd, head(200, size)) || !send_body(fd, 0, send)) return;
    if (path != "/cut") {
      std::unique_lock lock(mutex_);
      const std::string gate = param("gate", "");
      // The wait drops mutex_ while blocked. Without a gate, only release() ends it.
      released_cv_.wait(lock, [&] { return released_ || (!gate.empty() && released_gates_.contains(gate)); });
    }
    if (path == "/hold" && !send_body(fd, send, size - send)) return;
  } else if (path == "/echo") {
    std::string body = "{";
    // seen.headers is a std::map, so the names appear in sorted order.
    for (auto& [name, value] : seen.headers) {
      if (body.size() > 1) body += ",";
      body += "\"" + json_escape(name) + "\":\"" + json_escape(value) + "\"";
    }
    body += "}";
    send_text(fd, head(200, body.size(), "Content-Type: application/json\r\n") + body);
  } else if (path == "/set-cookie" || path == "/page") {
    std::string cookies;
    // Every query pair, decoded, becomes a Set-Cookie line, so /page given a query sets cookies as
    // well.
    for (auto& [k, v] : query) cookies += "Set-Cookie: " + k + "=" + v + "; Path=/\r\n";
    const std::string body = "<!doctype html><title>test page</title><p>test page</p>";
    send_text(fd, head(200, body.size(), "Content-Type: text/html\r\n" + cookies) + body);
  } else {
    // Any other path gets an empty 404.
    send_text(fd, head(404, 0));
  }
  ::shutdown(fd, SHUT_WR);
}

}  // namespace norv::testing
