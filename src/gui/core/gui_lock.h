#pragma once
// The toolkit lock: every change to the widget tree and every delivery of an event runs under it. It
// is re-entrant for the thread that holds it; the owner is the OS thread, so threads outside the task
// table never pass it as a re-entry of one another.

void guiLock();
void guiUnlock();
// Some thread holds the lock.
bool guiLockHeld();
// The calling thread holds the lock.
bool guiLockOwned();
// For a holder that must wait for a task that may take the lock: releases it completely and
// remembers the depth (per thread); resume takes it again and restores the depth. Suspend by a thread
// that does not hold the lock, and resume without a suspend, do nothing.
void guiLockSuspend();
void guiLockResume();

class GuiLockGuard {
 public:
  GuiLockGuard() { guiLock(); }
  ~GuiLockGuard() { guiUnlock(); }
  GuiLockGuard(const GuiLockGuard&) = delete;
  GuiLockGuard& operator=(const GuiLockGuard&) = delete;
};
