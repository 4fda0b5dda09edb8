/*
 * Connects TV control to the power flag, the EPG and the digit bar, and gives decoder control a
 * power query. When a TV control instance exists, it is resumed and its current channel is
 * selected again.
 */
#include "app/system/tv_startup.h"

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_digit_bar.h"
#include "broadcast/tv/tv_epg.h"
#include "runtime/input/input.h"

namespace {

bool receiverOn() { return power_isOn() != 0; }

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
}

void tv_shutDown() {
  tvShutdown();
  DeviceDecoderControl::setPowerQuery(nullptr);
}
