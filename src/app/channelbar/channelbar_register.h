#pragma once
// The family's start-up: registers the channel bar's operations with the on-screen manager. Also
// the shared instances the manager will own once it builds them (until then made on first use).
class ChannelBar;
class VolumeControl;

void channelBar_register();
// The manager's bar and volume display (made on first use).
ChannelBar* channelBarInstance();
VolumeControl* volumeControlInstance();
// Shows or refreshes the bar after a preview zap, leaving the focus where it is.
void channelBarShowForPreview();
