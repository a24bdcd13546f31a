// Process entry of the shell: the start-up sequence (src/startup) on the
// embedded documents and the GTK backend.
#include <cstdlib>

#include "config/documents.h"
#include "shell/exit_signals.h"
#include "shell/gtk/gtk_backend.h"
#include "startup/run.h"

namespace norv {
namespace {

// The program's start-up. Never returns.
[[noreturn]] void run() { std::exit(run_startup({norv_json_text(), app_config_text()}, shell::gtk::build_app)); }

}  // namespace
}  // namespace norv

int main() {
  norv::shell::hold_exit_signals();
  norv::run();
}
