#pragma once
// TV control in the running receiver: its hooks to the power flag and the EPG, the instance with the last
// channel's decoders brought up, and a key listener that zaps, sets the volume and mutes for as long
// as no screen takes those keys first.
void tv_startUp();
void tv_shutDown();
