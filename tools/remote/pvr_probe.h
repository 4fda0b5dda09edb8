#pragma once
// Recordings and playback in the scripted remote: conditions that start and stop an instant recording
// of a channel and drive the player, and a "pvr" dump section (catalogue, player, recordings running).
void pvrProbe_register();
