#pragma once
// Shared between the decoder control's files.
#include "broadcast/decoder_control/decoder_control.h"

void avWatch(int output, bool on);
