#pragma once
// The window-state store: restores a tracked window's recorded aspects when
// it is created; records them while the window is there to ask (when it is
// moved, resized or asked to close, when the event loop ends and when the
// program saves explicitly), never from a window already gone; writes the
// file when the loop ends and on an explicit save. Kept in
// ".window-state.json" in the application's data folder.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/app.h"

namespace norv::shell {

namespace state_flags {
inline constexpr unsigned kSize = 1, kPosition = 2, kMaximized = 4, kVisible = 8, kDecorations = 16, kFullscreen = 32;
}

inline constexpr std::string_view kWindowStateFile = ".window-state.json";

class WindowStateStore final : public Plugin {
 public:
  WindowStateStore(unsigned restore_flags, std::function<bool(std::string_view label)> is_tracked);

  unsigned restore_flags() const { return restore_flags_; }
  bool tracks(std::string_view label) const { return is_tracked_(label); }

  void on_window_created(App& app, Window& window) override;
  void on_window_event(App& app, Window& window, const WindowEvent& event) override;
  void on_exit(App& app) override;

  // Records every open tracked window with `flags` and writes the file.
  Status save(App& app, unsigned flags);

 private:
  void load(App& app);
  void record(Window& window, unsigned flags);
  Status write(App& app);

  unsigned restore_flags_;
  std::function<bool(std::string_view)> is_tracked_;
  bool loaded_ = false;
  std::map<std::string, nlohmann::json> records_;
};

}  // namespace norv::shell
