#pragma once
// The sound card: 48 kHz interleaved 16-bit stereo queued to SDL audio. It opens only beside a window
// (the SDL video subsystem is up) and when ORB_AUDIO is not "null"; headless runs and tests have no
// card and the caller counts what it would have played.
//
// Locking: one task (the audio decoder's) opens, queues and closes; SDL's queue is thread-safe.
#include <cstdint>

constexpr int kAudioOutRate = 48000;
constexpr int kAudioOutChannels = 2;

// True when the card is open (opening it when it can be).
bool audioOut_open();
void audioOut_close();
// Queues `frames` stereo sample pairs; false when the card is not open.
bool audioOut_queue(const int16_t* samples, int frames);
// How long the queued sound takes to play, in microseconds (0 without a card).
int64_t audioOut_queuedUs();
// Drops what is queued (a stop or a zap).
void audioOut_flush();
