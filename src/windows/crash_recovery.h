#pragma once
// Recovery from a crashed page process: the page is reloaded, at most twice
// in any 60 seconds across every window.
#include <chrono>
#include <deque>

#include "shell/window.h"

namespace norv::windows {

using Clock = std::chrono::steady_clock;

// The instants of the last automatic reloads. Allows a reload when fewer
// than two of them are younger than 60 whole seconds, and then records it.
class CrashReloadBudget {
 public:
  bool allow(Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;
};

// The event-loop thread's budget, shared by every window.
bool allow_crash_reload();

// Reloads the window after its page process ended unexpectedly, while the
// budget allows (a crash past it is logged and the page left as it is); any
// other failure is left alone.
void handle_process_failed(shell::Window& window, shell::ProcessFailure failure,
                           const std::function<bool()>& allow = allow_crash_reload);

// Registers the handler with the window's web view; a failure is logged.
void watch_renderer_crash(shell::WebViewAccess& web_view, shell::Window& window);

}  // namespace norv::windows
