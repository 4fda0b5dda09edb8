#pragma once
// Registers the classes of the timer and recording managers.
void managers_register();
