#pragma once
// TV control in the running receiver: its hooks to the power flag and the EPG, and the instance with
// the last channel's decoders brought up. The keys that zap and set the volume belong to the viewing
// states of the on-screen manager.
void tv_startUp();
void tv_shutDown();
