#pragma once
// Start-up lines for the receiver's resources that are missing or cannot be read. Without them the
// receiver still starts, but on a blank screen; one line each tells the user why.

// One line when the root has no "data" folder at all.
void resources_reportFolder();
// One line when `archive` is not usable: "missing" when there is no such file, else "damaged".
// `loses` says what the receiver goes without.
void resources_reportArchive(const char* archive, bool usable, const char* loses);
// One line per system font (36, 24 and 18 pixels) that is not loaded, and one for the font archive.
void resources_reportFonts();
