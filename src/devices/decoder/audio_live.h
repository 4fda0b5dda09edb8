#pragma once
// Live sound: the chosen audio track's packets come from its tuner's stream through the
// demultiplexer's audio tap, are assembled into PES packets, decoded and played when their time stamps
// fall due on the clock the stream's PCR keeps (the main picture's own clock while the picture shows
// the same stream, so that both re-base together when the time base breaks): to the sound card beside
// a window, else to a null sink that only counts. Volume and mute scale the samples.
//
// Locking: the control calls may come from any task; they take the control mutex and never call out
// with it held. The tap (on the demultiplexer's reader task) is the ring's one producer and the audio
// task its one consumer; they share only the ring indices and atomic settings. The decoder, PES
// assembler, clock and sound card belong to the audio task. A full ring drops packets rather than hold
// the reader: the video tap paces the stream.
#include <cstdint>

struct AudioLiveStats {
  bool started = false;
  bool paused = false;  // decoding on, nothing played
  bool card = false;    // playing to the sound card (else the null sink)
  int pid = -1, source = -1;
  const char* codec = "none";  // "mp2", "ac3", "eac3", "aac", or "none" before the stream shows which
  int level = 0x40;            // volume level 0..0x40
  bool muted = false;
  int64_t decoded = 0;       // coded frames decoded since the last start
  int64_t played = 0;        // decoded blocks played (or counted by the null sink)
  int64_t dropped = 0;       // late blocks not played
  int64_t damaged = 0;       // PES packets dropped as damaged, and coded frames the decoder refused
  int64_t lastPts = -1;      // 90 kHz presentation time of the last block played (continuous timeline)
  int64_t lastHeardUs = 0;   // steady-clock time at which that block is heard
  int64_t peak = 0;          // highest sample magnitude played since the start, after the volume
  int64_t late90k = 0;       // how late that block is heard on its presentation clock (90 kHz)
  bool onMainClock = false;  // timed by the main picture's clock (the same stream)
};

constexpr int kAudioLevelMax = 0x40;

// Starts (or restarts) decoding `pid` of tuner `source` (or of the DVR source, kDemuxDvrSource); the PCR from pcrPid,
// or the audio PID when 0. -1 for a bad source or PID, or without memory ("memory allocation failed" is printed).
int audio_liveStart(int source, int pid, int pcrPid);
void audio_liveStop();
void audio_livePause(bool paused);
void audio_liveSetLevel(int level);  // 0..kAudioLevelMax
void audio_liveSetMute(bool on);
AudioLiveStats audio_liveStats();
// Sound behind picture in milliseconds for the main picture (positive: sound late), from how late
// each was presented against their one clock; false until both played something of the same stream
// on that clock.
bool audio_liveOffsetMs(int64_t* ms);
// Stopped, unpaused, full level, unmuted (for tests).
void audio_liveReset();
// Stops and ends the audio task, freeing its memory (decoder shutdown).
void audio_liveShutdown();
