/*
 * Keeps at most one SDL audio device open, in g_device. Between a close and the next open, only
 * one attempt to open is made. Queue, queuedUs and flush do nothing without a device.
 */
#include "host/audio_out.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

SDL_AudioDeviceID g_device = 0;
bool g_tried = false;  // one attempt per open/close cycle: a machine without sound says so once

bool wanted() {
  const char* choice = std::getenv("ORB_AUDIO");
  if (choice && std::strcmp(choice, "null") == 0) return false;
  // Sound is opened only when the SDL video subsystem is already up.
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

bool audioOut_open() {
  if (g_device) return true;
  // After a failed attempt this returns false at once, until audioOut_close resets g_tried.
  if (g_tried || !wanted()) return false;
  g_tried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kAudioOutRate;
  want.format = AUDIO_S16SYS;
  want.channels = kAudioOutChannels;
  want.samples = 1024;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_device) {
    // Shutting the subsystem again means a failed open leaves no audio initialised.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device starts paused; unpausing it lets queued samples play.
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void audioOut_close() {
  g_tried = false;
  if (!g_device) return;
  SDL_CloseAudioDevice(g_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_device = 0;
}

bool audioOut_queue(const int16_t* samples, int frames) {
  if (!g_device || frames <= 0) return false;
  return SDL_QueueAudio(g_device, samples, static_cast<Uint32>(frames) * kAudioOutChannels * sizeof(int16_t)) == 0;
}

int64_t audioOut_queuedUs() {
  if (!g_device) return 0;
  int64_t bytes = SDL_GetQueuedAudioSize(g_device);
  // Bytes become frames before the multiplication, so partial frames are dropped. Example: 192000
  // bytes / 4 = 48000 frames, which is 1000000 us.
  return bytes / (kAudioOutChannels * static_cast<int64_t>(sizeof(int16_t))) * 1000000 / kAudioOutRate;
}

void audioOut_flush() {
  if (g_device) SDL_ClearQueuedAudio(g_device);
}
