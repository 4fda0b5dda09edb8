#pragma once
// The viewing states' start-up: their windows' classes, the channel bar's keys handed on to the
// current state, and the digit entry putting channels on air through the manager.
void viewStates_register();
