#pragma once
#include "shell/app.h"

namespace norv::shell::gtk {

// Builds the App on GTK 3 and WebKitGTK: fails when no display can be opened.
Result<std::unique_ptr<App>> build_app(AppSetup setup);

}  // namespace norv::shell::gtk
