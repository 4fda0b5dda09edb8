#pragma once
// What the viewing states do: the actions of their key tables against TV control, the player, the
// channel bar and the manager. Event task, under the toolkit lock.
#include <cstdint>

#include "app/viewing/view_keys.h"

class Channel;
class OSDManager;

// The facts of the moment, for the key tables.
ViewFacts viewFacts(OSDManager* m);
// Runs the action of `key`; 1 when the key is consumed.
int viewRun(OSDManager* m, ViewAction action, intptr_t key);

// The TV state's tune of a channel: puts it on air and shows the channel bar (paging reset), or tells
// why it cannot (notice 15/16). 1 on air.
int viewTune(OSDManager* m, const Channel* channel);
// Notice 15, or 16 when the channel (the one on air when null) waits for tuners busy recording.
void viewNoticeCannotShow(OSDManager* m, const Channel* channel);
// The channel keys: next/previous (group-restricted with `group`), the bar shown; 1 done.
int viewStep(OSDManager* m, int direction, bool group);
// The volume keys (-1 down, 1 up, 0 mute).
void viewVolume(OSDManager* m, int step);
// Closes pop-ups and suspends the notice before a screen opens.
void viewBeforeScreen(OSDManager* m);
// The channel bar shows now.
bool viewBarShown(OSDManager* m);
