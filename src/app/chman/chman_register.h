#pragma once
// Registers the channel manager's classes (the manager opens by class from the main menu).
void chman_register();
