#pragma once
// A scripted common-interface module: it answers the link query while inserted and replays a menu
// tree from a small text file, so that the module's pages can be used and tested without hardware.
// Without one inserted the link is down and no dialogue starts.
//
// The file: one node per line, fields separated by '|', blanks around fields ignored, '#' starts a
// comment line.
//
//   menu ID | TITLE | SUBTITLE | BOTTOM | CHOICE > TARGET | CHOICE > TARGET ...
//   list ID | TITLE | SUBTITLE | BOTTOM | ENTRY | ENTRY ...
//   enq  ID | TEXT | LENGTH | blind or open | TARGET
//
// The first node is the module's main menu. An empty TITLE, SUBTITLE or BOTTOM is sent empty (the
// pages show no text for it). A
// TARGET is the id of another node, "back" (the node before), "close" (the module closes its menu)
// or "close N" (closes it after N seconds). A list goes back on any answer; a cancelled menu or
// enquiry goes back, and going back from the main menu closes. Texts are sent as the bytes written
// (the receiver reads them as Latin-1). Every node must fit one 1024-byte object.
//
// The module answers enter_menu with a display_control (high-level MMI) and its main menu.
//
// Locking: every operation takes the module's own mutex; nothing is called while it is held.
#include <cstdint>
#include <string>
#include <vector>

// Where the receiver looks for a module at start-up (relative to the receiver root).
constexpr const char* kCiModuleFile = "ci/module.txt";

// Reads the menu tree and inserts the module (replacing one inserted before). False with the first
// fault in *error (the module present before stays).
bool ciModuleInsertFile(const std::string& path, std::string* error);
bool ciModuleInsertText(const std::string& text, std::string* error);
void ciModuleRemove();
bool ciModulePresent();

// The link: an object from the receiver (0, or -1 with no module or a malformed object), and the
// next object the module sends (its length, or -1 when none waits or it does not fit `capacity`).
int ciModuleSend(const uint8_t* data, int32_t size);
int32_t ciModulePoll(uint8_t* buffer, int32_t capacity);

// What the module received, oldest first (the last 32): "enter_menu", "menu_answ 2", "answ 1 1234",
// "answ 0", "close_mmi", "display_reply 01 01", ...; and the id of the node it shows ("" none).
std::vector<std::string> ciModuleLog();
std::string ciModuleNode();
