#pragma once
// The text-fit report: every text the toolkit drew cut ("...", or wrapped with lines left out) or
// running outside its widget, written as tab-separated lines, one per text and screenshot:
//   screenshot  cut|outside  bundle|data  window-class  widget-class  x,y,w,h  text
// "bundle" marks a text that is one of the menu language's string-bundle texts (a translation that
// does not fit its room); "data" any other (channel and event names, composed texts). Texts drawn
// after the last screenshot are written with the screenshot "-". Each text is written once per
// screenshot.
#include <string>

// Starts watching the toolkit's text drawing and writing the report to `path` (emptied first).
// False when the file cannot be written.
bool textFit_start(const std::string& path);
// Writes what was drawn since the previous screenshot against this one (nothing when not started).
void textFit_screenshot(const std::string& picture);
// Writes what is left against "-" and closes the report.
void textFit_finish();
