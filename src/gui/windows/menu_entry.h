#pragma once
// The entry record shared by menus, scrollable menus and combo boxes.
#include <cstdint>
#include <string>
#include <vector>

struct MenuEntry {
  int32_t value = 0;      // handed to callbacks
  int32_t icon = 0;       // 0 or -1: none
  int32_t captionId = 0;  // 0: the caption text
  const char16_t* caption = nullptr;
  int32_t cursorIcon = 0;  // menus: shown on the cursor entry instead of the icon (0 or -1: none)
};

// The caption of an entry (its string, or its text); never null.
const char16_t* menuEntryCaption(const MenuEntry& entry);
// The caption of entries[index] in UTF-8, as widgets report their shown text; empty without entries.
std::string menuEntryText(const std::vector<MenuEntry>& entries, int32_t index);
