#pragma once
// The viewing states: the object the on-screen manager hands every key it does not take itself, and
// that puts a channel on air for it. OSDState is the base; the concrete states (TV, recording and
// playback, teletext) live in app/viewing and are made with the manager.
#include <cstdint>

#include "gui/core/ui_event.h"
#include "runtime/object.h"

class Channel;
class OSDManager;

class OSDState : public Object {
 public:
  ORB_CLASS(OSDState, 193, Object)
  // Non-zero: the key was taken.
  virtual int handleKey(OSDManager* manager, const UiEvent* event);
  // Puts the channel on air; 0 when this state has no tune of its own (the manager's TV tune runs).
  virtual int tune(OSDManager* manager, const Channel* channel);
  int32_t value = 0;  // 1000 in every concrete state
};

// Makes the TV, DVR and teletext states into the manager's table (the TV one current); false when
// one of them cannot be made. Destroyed with the manager's table.
bool osdCreateStates(OSDManager* m);
// Ends teletext, zoom, mosaic or teletext subtitles (whichever state the manager is in: decoder,
// window and all) and leaves to viewing.
void osdEndSpecialState(OSDManager* m);
// The subtitle request (event kind 25, posted when a subtitle track was chosen): in the TV, recording
// or subtitle states the subtitles of what is shown start again on the chosen track (DVB, else
// teletext), as the subtitle key starts them; in any other state nothing happens.
void osdRestartSubtitles(OSDManager* m);
// The red key while the channel on air offers linked services: puts the one offered on air, or lists
// several to choose from. 0 (the key goes on to the state) when it offers none.
int osdLinkedServiceKey(OSDManager* m);
// The TV state's tune of a channel (the manager's tune when the current state has none): 1 on air.
int osdTvTune(const Channel* channel);
