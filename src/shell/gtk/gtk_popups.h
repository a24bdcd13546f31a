#pragma once
// Popups: the web view the engine makes for a page's window.open, held until
// the program's popup policy gives it a window or refuses it.
#include <webkit2/webkit2.h>

#include "shell/gtk/owned.h"

namespace norv::shell {

// The web view the engine made for a page's popup (a related view of the
// opener's), until a window adopts it. Holds one reference to it.
class PopupView {
 public:
  explicit PopupView(WebKitWebView* view) : view_(static_cast<WebKitWebView*>(g_object_ref_sink(view))) {}
  WebKitWebView* view() const { return view_.get(); }

 private:
  gtk::Owned<WebKitWebView> view_;
};

}  // namespace norv::shell
