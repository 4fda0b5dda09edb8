#pragma once
// Registers the classes of the main menu and the settings screens.
void menus_register();
