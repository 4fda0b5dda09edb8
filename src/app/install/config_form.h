#pragma once
// What the settings pages of the installation share: a form dialog over a copy of the configuration
// record, stored (and passed on to the layers that act on it) when OK accepts the values.
#include "store/config/config.h"

// Stores the copy as the configuration and puts what changed into effect at once (tuner
// configuration, antenna supply, video format, audio, OSD time-out, language); the copy is destroyed.
// 1 when the file was written.
int configFormStore(Configuration* copy);
