#pragma once
// What the settings pages of the installation share: a form dialog over a copy of the configuration
// record, stored (and passed on to the layers that act on it) when OK accepts the values.
#include "store/config/config.h"

// Stores the copy as the configuration and passes the tuner configuration and the antenna supply on
// when they changed; the copy is destroyed. 1 when the file was written.
int configFormStore(Configuration* copy);
