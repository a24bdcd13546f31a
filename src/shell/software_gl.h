#pragma once
// Whether the web views' GL can only run in software: no GPU render node in
// the system's DRI folder, or the user asked Mesa for software rendering.
// Free of GLib: the caller reads the environment.
#include <string>

namespace norv::shell {

// `dri_dir`: where the kernel lists GPU devices ("/dev/dri"); `software_asked`:
// the value of LIBGL_ALWAYS_SOFTWARE, empty when unset (read as Mesa reads
// it: 1, true, yes or y ask for software).
bool gl_is_software(const std::string& dri_dir, const std::string& software_asked);

}  // namespace norv::shell
