#pragma once
// Shared between the decoder control's files.
#include "broadcast/decoder_control/decoder_control.h"

AvHooks avHooks();
void avWatch(int output, bool on);
