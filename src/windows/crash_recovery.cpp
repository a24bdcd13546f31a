#include "windows/crash_recovery.h"

#include "util/log.h"

namespace norv::windows {

bool CrashReloadBudget::allow(Clock::time_point now) {
  // An instant 59.9 s old still counts; one of 60 whole seconds has expired.
  while (!reloads_.empty() && now - reloads_.front() >= std::chrono::seconds(60)) reloads_.pop_front();
  if (reloads_.size() >= 2) return false;
  reloads_.push_back(now);
  return true;
}

bool allow_crash_reload() {
  // Every handler runs on the event-loop thread: one budget for the process.
  thread_local CrashReloadBudget budget;
  return budget.allow(Clock::now());
}

void handle_process_failed(shell::Window& window, shell::ProcessFailure failure, const std::function<bool()>& allow) {
  if (failure != shell::ProcessFailure::RendererExited) return;
  if (!allow()) {
    // The window stays as the crash left it: say why, or it is only blank.
    log_line("Not reloading the crashed page: two pages were reloaded after a crash in the last 60 seconds");
    return;
  }
  Status status = window.reload();
  if (!status) log_line("Failed to reload the crashed page: " + status.error());
}

void watch_renderer_crash(shell::WebViewAccess& web_view, shell::Window& window) {
  Status status =
      web_view.on_process_failed([&window](shell::ProcessFailure failure) { handle_process_failed(window, failure); });
  if (!status) log_line("Failed to watch for a WebView2 renderer crash: " + status.error());
}

}  // namespace norv::windows
