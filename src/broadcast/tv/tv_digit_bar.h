#pragma once
// The channel-number bar asks TV control for the channels of the list on screen (TV or radio).
void tvConnectDigitBar();
