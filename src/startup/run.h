#pragma once
#include <string_view>

#include "shell/app.h"

namespace norv {

// The two configuration documents start-up reads.
struct StartupDocuments {
  std::string_view norv_json;
  std::string_view app_config;
};

// The start-up sequence on the given documents and window-shell backend:
// gives the process's exit code (101 for documents that do not read or hold
// no window, 1 when the shell cannot be built, else the event loop's).
int run_startup(const StartupDocuments& documents, const shell::Backend& backend);

}  // namespace norv
