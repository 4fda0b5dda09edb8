#pragma once
// The satellite filter choice of the channel tables: "all", the satellites (for variants that
// receive satellites), then one entry per other delivery system of the product variant. Choosing
// one calls back with its id (kAllSatellitesFilter for "all") and closes; EXIT closes without a
// call. Destroyed when it closes. Runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/dialog.h"
#include "gui/windows/menu_entry.h"

class ScrollableMenu;
using SatelliteChosen = void (*)(int32_t satellite, const char16_t* name, void* user);

class SatelliteSelectionDialog : public Dialog {
 public:
  ORB_CLASS(SatelliteSelectionDialog, 98, Dialog)
  static int classInit(Object* self, void* argument);  // the argument: a DialogRecord
  static void classDestroy(Object* self);

  ScrollableMenu* menu = nullptr;
  std::vector<std::u16string> names;
  SatelliteChosen chosen = nullptr;
  void* user = nullptr;
};

// The entries for a product variant: value = filter id, caption = name (pointing into `names`).
std::vector<MenuEntry> satelliteChoices(int variant, std::vector<std::u16string>& names);
// Opens the choice at (x, y) with the cursor on `current`.
SatelliteSelectionDialog* satelliteSelectionOpen(int32_t x, int32_t y, int32_t current, SatelliteChosen chosen,
                                                 void* user);
