#include "shell/exit_signals.h"

#include <signal.h>

#include <initializer_list>

namespace norv::shell {
namespace {

volatile sig_atomic_t held = 0;

void note(int) { held = 1; }

}  // namespace

void hold_exit_signals() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  // Start-up's own system calls go on as if nothing came. Each is noted
  // once: a second of the same kind before the loop answers (a start-up
  // hung on a display or bus that does not answer) ends the program as the
  // system would.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool exit_signal_held() { return held != 0; }

}  // namespace norv::shell
