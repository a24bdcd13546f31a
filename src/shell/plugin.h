#pragma once
// A plug-in of the application: told when the event loop starts, when a
// window is created, of every window event, when the program is asked to end
// and when the loop ends.
#include <optional>
#include <string>

namespace norv::shell {

class App;
class Window;
class WindowEvent;

// Entries with no behaviour keep their place in the order.
class Plugin {
 public:
  explicit Plugin(std::string name) : name_(std::move(name)) {}
  virtual ~Plugin() = default;
  const std::string& name() const { return name_; }
  // Before setup, when the event loop is about to run: an exit code ends the
  // program at once (a second launch that handed over, say).
  virtual std::optional<int> on_start(App&) { return std::nullopt; }
  virtual void on_window_created(App&, Window&) {}
  // Every window event, before the application's window-event hook: a close
  // request still leaves the window whole, shown and in its place.
  virtual void on_window_event(App&, Window&, const WindowEvent&) {}
  // The window is going away: it is already hidden, and its size and place
  // are no longer known.
  virtual void on_window_destroyed(App&, Window&) {}
  // The program has been asked to end (its own quit, the system's request,
  // its last window closed): nothing started from now on will run.
  virtual void on_exit_requested(App&) {}
  virtual void on_exit(App&) {}

 private:
  std::string name_;
};

}  // namespace norv::shell
