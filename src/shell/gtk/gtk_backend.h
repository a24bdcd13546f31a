#pragma once
#include <string>

#include "shell/app.h"

namespace norv::shell::gtk {

// Builds the App on GTK 3 and WebKitGTK: fails when no display can be opened.
Result<std::unique_ptr<App>> build_app(AppSetup setup);
// The same, looking for GPU devices in `dri_dir` instead of the kernel's
// "/dev/dri" (shell/software_gl.h): the real-window tests take the path of
// a machine with a GPU through it.
Result<std::unique_ptr<App>> build_app_for_devices(AppSetup setup, const std::string& dri_dir);

}  // namespace norv::shell::gtk
