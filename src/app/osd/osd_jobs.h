#pragma once
// Slow work that a key of the viewing states starts (a recording that starts or stops, standby's stop
// of the tuners and the wake after it) runs on a task of its own, so that the key is answered at once.
// Jobs run one at a time, in the order they were given. The on-screen manager's keys that come while
// a job is given and not yet done wait behind it (osdJobKey), so that they act in the order they were
// pressed, as when the work ran on the key.
//
// Locking: the queue has a mutex of its own, never held while a job runs. A job runs without the
// toolkit lock and takes it (GuiLockGuard) for what it shows; osdJobsDrain must not be called with the
// toolkit lock held (a job may be waiting for it).
#include <functional>

#include "gui/core/ui_event.h"

// Runs `work` on the jobs' task after the jobs given before it; without that task (it cannot start,
// or the jobs are stopped) the work runs at once on the caller's thread.
void osdJobRun(std::function<void()> work);
// A job is given and not yet done.
bool osdJobPending();
// While a job is pending, the key event is handed to the on-screen manager again (under the toolkit
// lock) once the jobs given before it are done; true when it was taken so.
bool osdJobKey(const UiEvent* event);
// Waits until every job given so far is done.
void osdJobsDrain();
// Waits for the jobs and ends their task (at shutdown); jobs given later run at once, until started
// again.
void osdJobsStop();
void osdJobsStart();
