#pragma once
// Connects recording, the timers and the on-screen manager: what each asks of the others, registered
// once at start-up (before the manager is built).
void pvrHooks_register();
