#pragma once

#include "shell/app.h"

namespace norv {

// The start-up sequence on a given window-shell backend; gives the exit code.
int run_startup(shell::Backend backend);

// The start-up sequence: reads the embedded documents, builds the shell and
// runs its event loop. Never returns.
[[noreturn]] void run();

}  // namespace norv
