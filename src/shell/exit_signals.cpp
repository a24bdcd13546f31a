#include "shell/exit_signals.h"

#include <signal.h>

#include <initializer_list>

namespace norv::shell {
namespace {

volatile sig_atomic_t held = 0;
volatile sig_atomic_t received = 0;

void note(int) {
  held = 1;
  received = 1;
}

// The loop's own handlers, which the note passes each signal on to.
struct sigaction loop_handlers[NSIG];

void note_and_pass_on(int signal, siginfo_t* info, void* context) {
  received = 1;
  const struct sigaction& next = loop_handlers[signal];
  if (next.sa_flags & SA_SIGINFO) {
    next.sa_sigaction(signal, info, context);
  } else if (next.sa_handler == SIG_DFL) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  } else if (next.sa_handler != SIG_IGN) {
    next.sa_handler(signal);
  }
}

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

void note_exit_signals_before_the_loop_handles_them() {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_sigaction == note_and_pass_on) continue;
    loop_handlers[signal] = current;
    struct sigaction action = current;
    action.sa_sigaction = note_and_pass_on;
    action.sa_flags = (current.sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

bool exit_signal_received() { return received != 0; }

}  // namespace norv::shell
