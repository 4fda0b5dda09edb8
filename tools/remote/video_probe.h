#pragma once
// The live picture in the running receiver: a dump section "video" (per output: PID, tuner, codec,
// picture size, pictures decoded, shown and dropped, damaged PES packets, the last time stamp shown)
// and the condition "video-frames N": the main picture showed at least N pictures since its last
// start (a zap starts it again).

// Registers the section and the condition with the remote.
void videoProbe_register();
