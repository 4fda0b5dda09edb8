#pragma once
// Screens of the application opened by a script as the on-screen manager opens them: built through
// the class registry, then shown and focused on the Desktop.
#include <string>

// "Installation", "AntennaConfiguration", "InstallationBackup". False for another name or when the screen cannot be
// made.
bool appScreens_open(const std::string& name);
bool appScreens_knows(const std::string& name);
const char* appScreens_names();
