// The download test server as a program, for the real-window tests and the
// download benchmark: prints "port <n>" and serves until standard input
// closes or the process is ended.
#include <unistd.h>
#include <cstdio>

#include "http_test_server.h"

int main() {
  norv::testing::HttpTestServer server;
  std::printf("port %d\n", server.port());
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  server.release();
  return 0;
}
