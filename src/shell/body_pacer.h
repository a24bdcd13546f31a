#pragma once
// Hands out the pieces of large response bodies at a steady rate, the oldest
// body first. WebKit takes a scheme response a few kilobytes at a time and
// sends every piece to the web process as a message of its own (the music:
// some 7,000 of them); read as fast as memory allows, that stream of messages
// holds up the page's animation frames until it ends. Paced, the page gets
// its frames between the pieces. Free of GLib: the caller keeps the clock and
// the timer. Used on the event-loop thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace norv::shell {

class BodyPacer {
 public:
  // Hands out one piece of the body it was asked for; gives its size.
  using Serve = std::function<std::size_t()>;

  // `burst`: bytes that may go at once after a quiet spell.
  BodyPacer(double bytes_per_second, double burst);

  // A reader asks for the next piece of body `body` at `now_us` (a monotonic
  // clock, microseconds). Bodies are numbered in the order they were asked
  // for; one ask per body at a time. The piece goes at once when the budget
  // allows and no older body waits, else it waits for `serve_due`. A serve
  // may ask for the next piece from within.
  void ask(std::uint64_t body, Serve serve, std::int64_t now_us);

  // Serves every waiting piece that is due at `now_us`, oldest body first.
  // Gives the microseconds until the next one is due, or -1 when none waits.
  std::int64_t serve_due(std::int64_t now_us);

 private:
  void earn(std::int64_t now_us);
  void pump();

  double bytes_per_us_, burst_, budget_;
  std::int64_t last_us_ = -1;
  bool pumping_ = false;
  std::map<std::uint64_t, Serve> waiting_;
};

}  // namespace norv::shell
