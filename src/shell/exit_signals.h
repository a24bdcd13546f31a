#pragma once
// The system's requests to end (SIGTERM, SIGINT, SIGHUP) from the process's
// first moment: until the event loop can answer them they are only noted, so
// one that comes during start-up neither kills the program half made (its
// instance socket left behind) nor is lost; the loop answers it as soon as
// it runs (App::run). A second of the same kind before then takes the
// system's default action, so that a start-up that hangs can still be ended.
namespace norv::shell {

// Notes the three signals from now on. Called first thing in main.
void hold_exit_signals();

// Whether one came while they were held.
bool exit_signal_held();

}  // namespace norv::shell
