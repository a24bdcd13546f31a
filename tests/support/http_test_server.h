#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests: one thread per
// connection, one request per connection. Routes (query values percent-decoded):
//   /file/<name>?size=N          200, N bytes of test_body_byte(i)
//   /redirect/<n>/<rest>?code=C  n redirects with C (302), the last to /<rest>
//   /location?to=T&code=C        C (302) with "Location: T" (T sent as given)
//   /status/<code>               that status, without Location, a short body
//   /empty                       204, no body
//   /cut?size=N&send=M           claims N bytes, sends M, closes
//   /stall?size=N&send=M         claims N bytes, sends M, waits until release()
//   /hold?size=N&send=M[&gate=G] sends M of N bytes, waits until release() (or release(G)), sends the rest
//   /echo                        200, the request's headers as a JSON object (lower-case names)
//   /set-cookie?name=value...    200, an HTML page that sets each cookie (Path=/)
//   /page                        200, an HTML page
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace norv::testing {

// The byte at offset i of every generated body.
inline unsigned char test_body_byte(std::uint64_t i) { return static_cast<unsigned char>((i * 31 + (i >> 13)) & 0xFF); }

struct SeenRequest {
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // lower-case names
};

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Lets every stalled response go on (they then close, short of their
  // length) and every held one finish.
  void release();
  // Lets the held responses of that gate go on.
  void release(const std::string& gate);
  std::vector<SeenRequest> requests();

 private:
  void accept_loop();
  void serve(int fd);

  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::set<std::string> released_gates_;
  int open_connections_ = 0;
  std::condition_variable connections_cv_;
  std::vector<SeenRequest> requests_;
};

}  // namespace norv::testing
