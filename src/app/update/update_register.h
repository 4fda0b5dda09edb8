#pragma once
// Registers the software-update screens, and the software-update timer's check with the scheduler.
void update_register();
