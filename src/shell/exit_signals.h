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

// Once the loop's own handlers of the three stand, has each noted before it
// reaches them, so that threads beside the loop know at once, not only once
// the loop has answered it, that the program is ending.
void note_exit_signals_before_the_loop_handles_them();

// Whether one has come since the process started, held or not.
bool exit_signal_received();

}  // namespace norv::shell
