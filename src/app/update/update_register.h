#pragma once
// Registers the software-update screens.
void update_register();
