#pragma once
// The satellite list: a table of every satellite. Green adds a satellite and yellow edits the one
// under the cursor (both through EditSatelliteDialog), red deletes it after a question; the changes
// stay pending until OK, which stores them all at once (a satellite deleted takes its transponders
// and channels with it) and closes the list. BACK, EXIT and MENU close it without storing.
// LIST opens the filter combo box above the table: all satellites, those the antenna receives, the
// others; the table follows at once, its cursor staying on its satellite while that is shown.
#include "gui/tables/table.h"
#include "gui/windows/app_window.h"

class ComboBox;
class SatManTableProvider;
class WindowTitle;

class SatManTable : public Table {
 public:
  ORB_CLASS(SatManTable, 131, Table)
};

class SatManager : public ApplicationWindow {
 public:
  ORB_CLASS(SatManager, 130, ApplicationWindow)
  // Builds the window hidden on the Desktop.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the number of satellites listed

  WindowTitle* title = nullptr;
  SatManTable* table = nullptr;
  SatManTableProvider* provider = nullptr;
  ComboBox* filter = nullptr;
};

// Opens the satellite list, shown and focused; false when it cannot be made.
bool satManagerOpen();
