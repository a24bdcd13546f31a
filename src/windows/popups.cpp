/*
 * Decides which new-window requests from pages open a window, caps the popups a window holds, and
 * builds popups and numbered app windows. A gate made for a window that is no popup is passed on
 * to its popups, so all of them count against one limit. handle_new_window_request builds the hook
 * that each web view calls. One shared counter, through next_window_number, names both the popups
 * and the windows that open_new_window builds after spawn_new_window defers it.
 */
#include "windows/popups.h"

#include <memory>

#include "state/shared_state.h"
#include "util/address.h"
#include "util/log.h"
#include "util/text.h"
#include "windows/window_builder.h"
#include "windows/window_ops.h"

namespace norv::windows {

bool admits_popup(bool new_window, bool has_size, const std::string& url) {
  if (new_window || has_size) return true;
  auto parsed = address::parse_url(url);
  return parsed && parsed.value().scheme == "about" && parsed.value().path == "blank";
}

shell::PopupGate popup_gate() {
  // One line for a window and its popups: a page that floods does not flood
  // the log.
  auto logged = std::make_shared<bool>(false);
  return [logged](std::size_t held) {
    // `held` counts the popups already open: with a limit of 20, held 19 passes and held 20 is
    // refused.
    if (held < kMaxOpenPopups) return true;
    if (!*logged)
      log_line("Refused a popup past the " + std::to_string(kMaxOpenPopups) +
               " a window may hold open; further refusals of this window are not logged");
    *logged = true;
    return false;
  };
}

std::uint32_t next_window_number(shell::App& app) {
  auto state = try_multi_window_state(app);
  // With no multi-window state the number is 0, giving labels such as "norv-popup-0".
  if (!state) return 0;
  // fetch_add returns the value from before the add, so adding one gives the counter's new value.
  return state->window_counter.fetch_add(1) + 1;
}

shell::NewWindowHook handle_new_window_request(AppConfig app_config, NorvConfig config, bool new_window,
                                               shell::PopupGate gate) {
  return [app_config = std::move(app_config), config = std::move(config), new_window, gate = std::move(gate)](
             shell::App& app, shell::Window&, const shell::NewWindowRequest& request) -> shell::Window* {
    if (!admits_popup(new_window, request.size.has_value(), request.url)) return nullptr;
    const std::string label = "norv-popup-" + std::to_string(next_window_number(app));
    // The popup is built visible on about:blank and carries the requested size, position, the
    // engine's view and this window's gate.
    WindowRequest popup{shell::WebAddress::url("about:blank"),
                        PopupFeatures{request.size, request.position, request.view, gate}, label, true};
    auto window = build_webview_window(app, config, app_config, popup);
    if (!window) {
      log_line("Failed to open requested window: " + window.error());
      return nullptr;
    }
    // The requested host titles the popup until its page sets a title. A failure to set it is
    // ignored.
    if (auto url = address::parse_url(request.url); url && !url.value().host.empty())
      (void)window.value()->set_title(url.value().host);
    reapply_window_icon(app, *window.value());
    window.value()->set_focus();
    return window.value();
  };
}

void update_popup_title(shell::Window& popup, const std::string& title) {
  // A title made only of Unicode spaces is skipped, so the window keeps its current title.
  if (trim_unicode_space(title).empty()) return;
  Status status = popup.set_title(title);
  if (!status) log_line("Failed to update the popup title: " + status.error());
}

void spawn_new_window(shell::App& app) {
  // The window is built on the event loop's next turn; the caller goes on.
  app.run_after(std::chrono::milliseconds(0), [&app] { open_new_window(app); });
}

void open_new_window(shell::App& app) {
  auto state = try_multi_window_state(app);
  if (!state) return;
  const std::string label = "norv-" + std::to_string(next_window_number(app));
  auto window = create_app_window(app, state->config, state->app_config, label);
  if (!window) return;
  // Shown by its first finished load, or here when that has not come.
  app.run_after(std::chrono::seconds(3), [&app, label] {
    // The lookup is by label because the window may have closed within the 3 s, and then nothing
    // is shown.
    if (shell::Window* w = app.window(label)) show_window_if_hidden(app, *w);
  });
}

}  // namespace norv::windows
