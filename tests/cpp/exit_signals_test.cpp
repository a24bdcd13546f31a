/*
 * Checks, each in a forked child, how the exit-signal helpers treat SIGTERM, SIGINT and SIGHUP.
 * Once held, the first signal of a kind is only recorded and a repeat of that kind ends the
 * process as the signal's default would; once noted, a signal sets the received flag and still
 * reaches the handler installed beforehand.
 */
#include "shell/exit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

// Each case runs in a child of its own: the signals' handling is the whole process's.
TEST(ExitSignals, TheFirstOfAKindIsHeldForTheLoopASecondEndsTheProgramAsTheSystemWould) {
  // The exit codes tell which step failed: 1 when the first signal was not held, 2 when the repeat
  // did not kill the process.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(
        {
          norv::shell::hold_exit_signals();
          ::raise(signal);
          if (!norv::shell::exit_signal_held()) ::_exit(1);
          // Another kind is held in its turn.
          ::raise(signal == SIGTERM ? SIGHUP : SIGTERM);
          ::raise(signal);
          ::_exit(2);
        },
        ::testing::KilledBySignal(signal), "")
        << strsignal(signal);
  }
}

TEST(ExitSignals, OnceTheLoopHandlesThemEachIsNotedBeforeItReachesTheLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // Code 1 means the flag was set before any signal arrived; code 2 means either the flag or the
    // earlier handler missed the signal.
    EXPECT_EXIT(
        {
          static volatile sig_atomic_t reached = 0;
          struct sigaction loop {};
          loop.sa_sigaction = [](int, siginfo_t*, void*) { reached = 1; };
          loop.sa_flags = SA_SIGINFO | SA_RESTART;
          sigemptyset(&loop.sa_mask);
          sigaction(signal, &loop, nullptr);
          norv::shell::note_exit_signals_before_the_loop_handles_them();
          if (norv::shell::exit_signal_received()) ::_exit(1);
          ::raise(signal);
          ::_exit(norv::shell::exit_signal_received() && reached ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "")
        << strsignal(signal);
  }
}
