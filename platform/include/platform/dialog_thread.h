#pragma once
// Native dialogs that must not hold the thread that asks for them (the UI's,
// which draws the window under its lock) run one after another on a thread
// of their own; a quit closes the dialogs it finds open.
#include <cstdint>
#include <functional>

namespace platform {

// Runs the job on the dialog thread after those queued before it. When a
// close drops the job before it ran, dropped (if any) runs there in its
// place, so that whoever waits for the job goes on.
void run_on_dialog_thread(std::function<void()> job, std::function<void()> dropped = {});

// The dialogs open now, on any thread, close as their Cancel does, and the
// jobs still waiting are dropped (their dropped handlers run on the dialog
// thread). Dialogs opened later show as usual.
void close_dialogs();

// Waits until the dialog thread has run every job queued so far.
void wait_for_dialogs();

// close_dialogs, then waits until the dialog thread has ended its job and
// itself (a job queued later starts it again).
void finish_dialogs();

// For a dialog's own loop: the number of closes it began after; it closes
// once close_count() has passed it.
uint64_t close_count_at_open();
uint64_t close_count();

}  // namespace platform
