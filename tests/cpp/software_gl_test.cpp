#include "shell/software_gl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace norv {
namespace {

TEST(SoftwareGl, RenderNodeOrRequestDecides) {
  struct Case {
    std::vector<std::string> devices;  // names in the DRI folder
    std::string asked;                 // LIBGL_ALWAYS_SOFTWARE
    bool software;
  };
  const std::vector<Case> cases = {
      {{}, "", true},                        // no GPU at all
      {{"card0"}, "", true},                 // a display device without a render node
      {{"card0", "renderD128"}, "", false},  // a GPU
      {{"card0", "renderD128"}, "1", true},  // the user asked for software
      {{"card0", "renderD128"}, "TRUE", true},
      {{"card0", "renderD128"}, "yes", true},
      {{"card0", "renderD128"}, "0", false},  // asked not to
      {{"card0", "renderD128"}, "false", false},
      {{"card0", "renderD128"}, "no", false},
  };
  for (const auto& c : cases) {
    testing::TempDir dri;
    for (const auto& name : c.devices) dri.touch(name);
    EXPECT_EQ(shell::gl_is_software(dri.path(), c.asked), c.software)
        << c.devices.size() << " devices, asked '" << c.asked << "'";
  }
  // A machine without the folder has no GPU.
  EXPECT_TRUE(shell::gl_is_software("/nonexistent/dri", ""));
}

}  // namespace
}  // namespace norv
