#pragma once
// The dialogue with a common-interface module: the link to it, `mmiStart` (the user opens the
// module's menu), the task that reads the module's objects and turns them into pages, the answers
// sent back, and `mmiRestoreWindow` when the module closes its menu.
//
// Locking: the poll countdown, the fast-poll flag and the counters sit under one leaf mutex of this
// module, never held while anything else is called. The saved window is a serial touched under the
// toolkit lock only, like the pages and their windows. The page semaphore (a task-layer
// mutex) keeps the task and the pages in step: the task takes it before it polls, an object that
// needs no answer gives it back, a page gives it back with its answer. The link does its own
// locking; it is called without any lock of this module held.
#include <cstdint>

// The platform's link to the module. Without one (or with its state down) no dialogue starts.
struct MmiLink {
  bool (*up)() = nullptr;
  // 0 sent, -1 failed.
  int (*send)(const uint8_t* data, int32_t size) = nullptr;
  // One object into the buffer (at most `capacity` bytes): its length, or -1 when none waits.
  int32_t (*poll)(uint8_t* buffer, int32_t capacity) = nullptr;
};
// Registered at start-up, before the task starts.
void mmiSetLink(const MmiLink* link);
bool mmiLinkUp();

// The still behind the pages: shown when a dialogue starts, cleared when it ends. Registered at
// start-up by the layer that owns the video plane (none: nothing is shown).
void mmiSetStillHooks(void (*show)(), void (*clear)());

// Asks the module to close any open menu and to enter its menu. 0, or -1 when the link is down or
// a send fails (nothing saved or hidden then). On success the top-level window of the focus is
// saved and hidden (unless one is saved already), the still shown and the task told to poll soon.
int mmiStart();
// With a saved window: the still cleared, the window shown and focused, and forgotten.
void mmiRestoreWindow();

// Handles one object from the module as the task does (pages built and opened; answers sent). The
// page semaphore must be held by the caller; it is given back unless a page now waits.
void mmiDispatch(const uint8_t* object, int32_t size);

// The task: `startDelayMs` before the first poll (10 s on the receiver), then one step every
// `stepMs` (200 ms), a poll every eleventh step unless a fast poll is asked for. When it finds the
// link down while a dialogue runs (the module was taken out), it ends the dialogue itself.
struct MmiTaskTiming {
  int32_t startDelayMs = 10000;
  int32_t stepMs = 200;
};
// Starts the task ("_MMI_vextra_task"); -1 when it runs already or cannot start.
int mmiTaskStart(const MmiTaskTiming& timing = {});
// Ends the task and waits for it (never call it under the toolkit lock: the task may be waiting for
// it); a page still open is closed and freed, the saved window restored.
void mmiTaskStop();
bool mmiTaskRunning();

// For the state dump: what the dialogue holds.
struct MmiStatus {
  bool linkUp = false;
  bool taskRunning = false;
  bool windowSaved = false;
  int32_t objectsRead = 0;
  int32_t answersSent = 0;
};
MmiStatus mmiStatus();
