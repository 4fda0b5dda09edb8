#pragma once
// Recording slots and decoder control in the scripted remote: conditions that tune a list, start and
// stop a recording and look at the video plane and the decoders, and a "slots" dump section.
void slotsProbe_register();
