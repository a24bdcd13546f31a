#pragma once
// Popups: the web view the engine makes for a page's window.open, held until
// the program's popup policy gives it a window or refuses it.
#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>

#include "shell/gtk/owned.h"

namespace norv::shell {

// The web view the engine made for a page's popup (a related view of the
// opener's), until a window adopts it. Holds one reference to it, and the
// count of open popups that the popup's window shares with its opener.
class PopupView {
 public:
  PopupView(WebKitWebView* view, std::shared_ptr<std::size_t> held)
      : view_(static_cast<WebKitWebView*>(g_object_ref_sink(view))), held_(std::move(held)) {}
  WebKitWebView* view() const { return view_.get(); }
  const std::shared_ptr<std::size_t>& held() const { return held_; }

 private:
  gtk::Owned<WebKitWebView> view_;
  std::shared_ptr<std::size_t> held_;
};

}  // namespace norv::shell
