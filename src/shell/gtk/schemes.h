#pragma once
#include <webkit2/webkit2.h>

#include <set>
#include <string>
#include <utility>

namespace norv::shell::gtk {

class GtkApp;

// A web view reading a response of a large asset entry.
using LargeRead = std::pair<const void*, std::string>;
using LargeReads = std::set<LargeRead>;

// Registers the local asset origin's scheme and the page bridge's scheme on
// a web context, both secure and CORS-enabled.
void register_schemes(WebKitWebContext* context, GtkApp& app);

}  // namespace norv::shell::gtk
