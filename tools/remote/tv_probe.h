#pragma once
// TV control in the running receiver: a dump section "tv" (mode, current channel, volume, mute, the
// tuner paths with the stream file each input receives, and the SI collected there) and the
// condition "tv-on NUMBER": the channel with that number is on air and the change is done.

// Registers the section and the condition with the remote.
void tvProbe_register();
