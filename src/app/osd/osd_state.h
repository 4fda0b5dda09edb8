#pragma once
// The viewing states: the object the on-screen manager hands every key it does not take itself, and
// that puts a channel on air for it. OSDState is the base; TVOSDState is the state of watching TV.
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
};

class TVOSDState : public OSDState {
 public:
  ORB_CLASS(TVOSDState, 195, OSDState)
  // Screens that need a channel list tell an empty list with a notice; other keys are left to the
  // receiver's key listeners (zapping, volume).
  int handleKey(OSDManager* manager, const UiEvent* event) override;
  int tune(OSDManager* manager, const Channel* channel) override;
};

// TV control's tune of the channel in its list (the manager's TV tune); 0 when it cannot.
int osdTvTune(const Channel* channel);
