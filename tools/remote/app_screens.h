#pragma once
// Screens of the application opened by a script as the on-screen manager opens them: any registered
// screen class, by its class name, built through the class registry, then shown and focused.
#include <string>

// False when no screen class of that name is registered or the screen cannot be made.
bool appScreens_open(const std::string& name);
// Opens a channel search window of a delivery kind (satellite, cable, terrestrial, ip), whatever
// kinds the build's variant has; false for another name or when it cannot be made.
bool appScreens_openSearch(const std::string& kind);
