#pragma once
#include <webkit2/webkit2.h>

namespace norv::shell::gtk {

class GtkApp;

// Registers the local asset origin's scheme and the page bridge's scheme on
// a web context, both secure and CORS-enabled.
void register_schemes(WebKitWebContext* context, GtkApp& app);

}  // namespace norv::shell::gtk
