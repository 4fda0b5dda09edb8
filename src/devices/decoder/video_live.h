#pragma once
// Live video: the decoder of each output (0 the main picture, 1 picture-in-picture) takes the packets
// of its PID from its tuner's stream through the demultiplexer's tap, assembles them into PES
// packets, decodes the MPEG video and writes each picture into its window of the video plane when
// the picture's time stamp falls due on the clock that the stream's PCR keeps (the output's
// presentation clock, which the sound of the same stream follows). When the packet ring
// is full the tap waits, so a watched stream is read at its own rate.
//
// Locking: the control calls may come from any task; they take the output's control mutex and never
// call out with it held. The tap (on the demultiplexer's reader task) is the ring's one producer and
// the output's task its one consumer; they share only the ring indices and atomic settings. The
// decoder, PES assembler and clock belong to the output's task. The two tasks write the video plane
// under one plane lock, and tell the screen of the change after letting it go.
#include <cstdint>

#include "devices/decoder/video_format.h"

constexpr int kLiveOutputs = 2;

struct VideoLiveStats {
  bool started = false;  // decoding a PID
  bool paused = false;   // decoding on, the picture held
  int pid = -1, source = -1;
  int width = 0, height = 0;  // of the last picture decoded, 0 before one
  // Where the last picture drawn went on the plane (its window less the format's bars); 0 before one.
  int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
  // The part of that picture drawn there (less what the format cut off); 0 before one.
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  // "mpeg2video", "h264" or "hevc"; "unknown" for a coding not decoded (one diagnostic says so); "none"
  // before the stream shows which.
  const char* codec = "none";
  int64_t decoded = 0;  // pictures decoded since the last start
  int64_t shown = 0;    // of those, written into the video plane
  int64_t dropped = 0;  // late pictures not shown
  int64_t damaged = 0;  // PES packets dropped as damaged or cut short
  // 90 kHz presentation time of the last picture shown, -1 before one: its time stamp on the stream's
  // continuous timeline (as carried until the first time-base break).
  int64_t lastPts = -1;
  int64_t lastShownUs = 0;  // steady-clock time at which it was shown
  int64_t late90k = 0;      // how late it was shown on the output's presentation clock (90 kHz)
};

// Starts (or restarts) decoding `pid` of tuner `source`'s stream (or of the DVR source,
// kDemuxDvrSource: a recording being played) on the output; the PCR is taken from
// pcrPid, or from the video PID itself when pcrPid is 0. -1 for a bad output or source, or when the
// decoder's memory cannot be had (then "memory allocation failed" is printed).
int video_liveStart(int output, int source, int pid, int pcrPid);
void video_liveStop(int output);
// Paused: pictures are still decoded and timed, the plane keeps the last one shown (placed again at
// once when the format or the window changes).
void video_livePause(int output, bool paused);
// The window the output's pictures are scaled into (the screen for output 0 until set).
void video_liveSetWindow(int output, int x, int y, int width, int height);
// The picture format of the TV settings for both outputs (video_format.h); it takes effect with the
// next picture drawn, or at once for a paused output.
void video_liveSetFormat(const VideoFormatSetting& format);
VideoLiveStats video_liveStats(int output);
// Stops both outputs, unpaused, with their default windows and format (for tests).
void video_liveReset();
// Stops every output and ends their tasks, freeing their memory (decoder shutdown).
void video_liveShutdown();
