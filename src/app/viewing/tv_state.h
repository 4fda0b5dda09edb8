#pragma once
// The TV state: the keys while the picture of a channel is watched. A digit starts a channel-number
// entry in the digit bar (which gets every key first while it collects); the other keys act by the
// table of view_keys.h. It also puts channels on air for the manager (the channel bar follows every
// zap; a channel that cannot be put on air is told with notice 15 or 16).
#include <cstdint>

#include "app/osd/osd_state.h"

class DigitBar;

class TVOSDState : public OSDState {
 public:
  ORB_CLASS(TVOSDState, 195, OSDState)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int handleKey(OSDManager* manager, const UiEvent* event) override;
  int tune(OSDManager* manager, const Channel* channel) override;
  uint32_t digitBar = 0;  // the manager's digit entry (by serial)
};

// The manager's digit entry (made on first use, on the Desktop, hidden).
DigitBar* viewDigitBar(OSDManager* m);
// The digit entry takes the key when it starts or continues an entry; 1 taken.
int viewDigitKey(OSDManager* m, const UiEvent* event);
// The state that matches what runs: TV, or the recording/playback state while something records or
// plays (the player tells nobody when it starts, so the key handlers look).
void viewFollowPlayer(OSDManager* m);
