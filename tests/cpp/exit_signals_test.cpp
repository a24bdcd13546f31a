#include "shell/exit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

// Each case runs in a child of its own: the signals' handling is the whole process's.
TEST(ExitSignals, TheFirstOfAKindIsHeldForTheLoopASecondEndsTheProgramAsTheSystemWould) {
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
