#pragma once
// The transponder list of one delivery kind (satellite transponders, cable or terrestrial
// multiplexes, IP streams): green adds one and yellow edits the one under the cursor (both through
// EditTransponderDialog), red deletes it after a question. BACK, OK, EXIT and MENU ask whether to
// save the pending changes ("save the changes?"): yes stores them all at once (a transport deleted
// takes its channels with it), no drops them; either way the list closes.
// Above the table, TV/RADIO steps the switch through the transports shown (all, those carrying TV
// channels, those carrying radio channels); for satellite transponders LIST opens the satellite combo
// box and EPG the scrollable satellite choice, both filtering by satellite. The table follows each
// filter at once, its cursor staying on its transponder while that is shown.
#include <string>
#include <vector>

#include "gui/tables/table.h"
#include "gui/windows/app_window.h"

class ComboBox;
class SwitchButton;
class TransManTableProvider;
class WindowTitle;

class TransManTable : public Table {
 public:
  ORB_CLASS(TransManTable, 134, Table)
};

class TransManager : public ApplicationWindow {
 public:
  ORB_CLASS(TransManager, 133, ApplicationWindow)
  // The argument points to the delivery kind (int32_t: 1, 2, 4 or 8); builds the window hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the number of transports listed

  int32_t kind = 1;
  WindowTitle* title = nullptr;
  TransManTable* table = nullptr;
  TransManTableProvider* provider = nullptr;
  SwitchButton* carries = nullptr;
  ComboBox* satellites = nullptr;                         // satellite kind only
  std::vector<std::u16string>* satelliteNames = nullptr;  // the combo's captions
};

// Filters by satellite (0: all) as the combo box and the satellite choice do.
void transManagerShowSatellite(TransManager* m, uint32_t satellite);

// Opens the list of a delivery kind, shown and focused; false when it cannot be made.
bool transManagerOpen(int32_t kind);
