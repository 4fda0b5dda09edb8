#pragma once
// The programme guide window: a title over the grid, the collector that fills it, and the keys that
// close it, tune the selected channel (through the task "appEPGTuneChannel", the last of a burst
// counts), show an event's full text and set or remove a timer for it. Event task, under the toolkit
// lock; the tune task touches only the request fields (under tuneLock) and the grid (under its lock).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "gui/windows/app_window.h"

class EPGGrid;
class EPGGridLook;
class EITEPGProvider;
class Thread;
class WindowTitle;

class EPG : public ApplicationWindow {
 public:
  ORB_CLASS(EPG, 176, ApplicationWindow)
  // The argument, when given, points to the int64_t time the grid opens at (else the clock's).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // stops the tune task, the provider, then the grid
  std::string shownText() const override;

  WindowTitle* title = nullptr;
  EPGGrid* grid = nullptr;
  EPGGridLook* look = nullptr;
  EITEPGProvider* provider = nullptr;
  Thread* tuner = nullptr;  // appEPGTuneChannel, started on first use
  std::mutex tuneLock;
  std::condition_variable tuneWake;
  uint32_t tuneChannel = 0;  // the last request; 0: the channel on air at opening
  bool tunePending = false;
  bool tuneStop = false;
  int32_t tunes = 0;  // tunings done (for tests)
};

// Handles one key press of the guide (the grid's keys, then the window's); 1 when consumed.
int epgKey(EPG* epg, intptr_t key);
// Sets or removes the timer of the selected event with the target (the PIN first when recordings
// are locked).
void epgTimerKey(EPG* epg, int target);
