#pragma once
// SIGTERM, SIGINT and SIGHUP (a log-out, a closed terminal, Ctrl+C) end the
// program as a quit does, so that the settings and saves it still holds are
// written; SIGQUIT keeps its default.

namespace host {

// Registered before anything else the exit runs: a run that one of the
// signals ended then dies of it once the rest of the exit is done, so its
// parent sees what the signal's default action gives (143, 130, 129 in a
// shell).
void end_by_quit_signal_at_exit();
// From here on the three signals ask the runtime to quit, asking nothing;
// a second one while that quit runs ends the process at once. One ignored
// from the start (nohup, a background job) stays ignored.
void catch_quit_signals();
// The program's end has begun: its saves are done, or main has returned
// (the exit marks it too). From here a signal ends the process at once by
// its default action, whatever waits on screen, and the runtime is asked
// nothing more; a quit the signals' thread is making finishes first.
void end_quit_signals_at_once();
// The first of them that came, or 0. Read after end_quit_signals_at_once,
// a 0 holds for good: a signal later ends the process itself.
int quit_signal();

}  // namespace host
