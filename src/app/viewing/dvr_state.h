#pragma once
// The recording and playback state: the TV keys, the trick keys of the player and the jump window
// (a small menu — mark, skip back, skip forward, go to a minute — over the picture).
#include <cstdint>
#include <string>

#include "app/osd/osd_state.h"

class EventListener;

constexpr int32_t kWindWrapMs = 400;  // the wrap's indicator shows this long before the speed goes back
constexpr int32_t kJumpX = 448, kJumpY = 114, kJumpWidth = 208, kJumpHeight = 58;
enum JumpItem : int32_t { kJumpMark = 0, kJumpSkipBack = 1, kJumpSkipForward = 2, kJumpTime = 3, kJumpItems = 4 };

class DVROSDState : public OSDState {
 public:
  ORB_CLASS(DVROSDState, 196, OSDState)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int handleKey(OSDManager* manager, const UiEvent* event) override;

  uint32_t jumpWindow = 0;  // a message box on the Desktop (by serial)
  int32_t jumpItem = kJumpMark;
  int32_t jumpMinutes = -1;           // typed minutes; -1 none
  int32_t jumpPaused = 0;             // the window paused the playback
  std::u16string jumpText;            // what the window shows
  int64_t timeshiftStartMs = 0;       // when the running timeshift began (clock_nowMs)
  uint32_t timeshiftWindow = 0;       // its window while it shows (by serial)
  EventListener* windWrap = nullptr;  // one-shot: sets the speed back after a wrap
  int32_t windWrapForward = 0;        // the direction that wrapped
};
