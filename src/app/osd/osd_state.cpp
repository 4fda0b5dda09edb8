/*
 * Base-state defaults: no key taken, no tune of its own.
 */
#include "app/osd/osd_state.h"

int OSDState::handleKey(OSDManager*, const UiEvent*) { return 0; }
int OSDState::tune(OSDManager*, const Channel*) { return 0; }
