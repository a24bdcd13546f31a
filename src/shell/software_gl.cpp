/*
 * Decides whether GL must run in software: an affirmative LIBGL_ALWAYS_SOFTWARE value decides at
 * once, otherwise it is software unless the DRI folder lists a render node.
 */
#include "shell/software_gl.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace norv::shell {

bool gl_is_software(const std::string& dri_dir, const std::string& software_asked) {
  std::string asked = software_asked;
  // Lowercased through unsigned char, so "TRUE" or "Yes" match too.
  std::transform(asked.begin(), asked.end(), asked.begin(), [](unsigned char c) { return std::tolower(c); });
  if (asked == "1" || asked == "true" || asked == "yes" || asked == "y") return true;
  std::error_code ec;
  // A folder that cannot be opened sets ec and yields no entries, so the answer is software.
  for (const auto& entry : std::filesystem::directory_iterator(dri_dir, ec)) {
    // A render node ("renderD128") is what a GPU offers unprivileged GL.
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
  }
  return true;
}

}  // namespace norv::shell
