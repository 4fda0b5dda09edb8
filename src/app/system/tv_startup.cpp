#include "app/system/tv_startup.h"

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_digit_bar.h"
#include "broadcast/tv/tv_epg.h"
#include "runtime/input/input.h"
#include "runtime/input/remote_keys.h"

namespace {

bool receiverOn() { return power_isOn() != 0; }

// A press of one of these keys and its repeats act; the release ends it.
int tvKey(KeyEvent* event) {
  static const uint16_t kChannelUp = remote_keyCode("KEY_CH_UP"), kChannelDown = remote_keyCode("KEY_CH_DOWN"),
                        kVolumeUp = remote_keyCode("KEY_VOL_UP"), kVolumeDown = remote_keyCode("KEY_VOL_DOWN"),
                        kMute = remote_keyCode("KEY_MUTE");
  if (!event) return 0;
  uint16_t code = event->code;
  if (code != kChannelUp && code != kChannelDown && code != kVolumeUp && code != kVolumeDown && code != kMute) return 0;
  if (event->kind == KEY_RELEASED) return 1;
  if (event->kind != KEY_PRESSED && event->kind != 2) return 0;
  TvControl* tv = tvControl();
  if (!tv) return 0;
  if (code == kChannelUp || code == kChannelDown)
    tvStepChannel(code == kChannelUp ? 1 : -1, false, true);
  else if (code == kMute)
    tvMuteToggle();
  else
    tvSetVolume(tv->volume + (code == kVolumeUp ? tvVolumeStep() : -tvVolumeStep()));
  return 1;
}

}  // namespace

void tv_startUp() {
  TvHooks hooks = tvHooks();
  hooks.powerOn = power_isOn;
  hooks.setPowerOn = power_setOn;
  tvSetHooks(hooks);
  tvConnectEpg();
  tvConnectDigitBar();
  DeviceDecoderControl::setPowerQuery(receiverOn);
  if (!tvControl()) return;
  tvResume(false);
  tvSelectChannel(tvCurrentChannel().get(), 1, 0, false);
  input_addListener(tvKey);
}

void tv_shutDown() {
  input_removeListener(tvKey);
  tvShutdown();
  DeviceDecoderControl::setPowerQuery(nullptr);
}
