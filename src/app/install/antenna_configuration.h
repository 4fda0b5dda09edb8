#pragma once
// The antenna settings: a table of the LNBs of both tuner inputs with the satellite each serves. OK
// and yellow edit the LNB under the cursor (AntennaEditDialog), green adds an LNB to the cursor's
// tuner input, red deletes one after a question. BACK, EXIT and MENU ask whether to save the
// pending changes ("save the changes?"); yes stores the LNBs and the satellites they serve.
#include "gui/tables/table.h"
#include "gui/windows/app_window.h"

class LNBTableProvider;
class WindowTitle;

class AntennaConfiguration : public ApplicationWindow {
 public:
  ORB_CLASS(AntennaConfiguration, 157, ApplicationWindow)
  // Builds the window hidden on the Desktop.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the number of LNBs listed

  WindowTitle* title = nullptr;
  Table* table = nullptr;
  LNBTableProvider* provider = nullptr;
  uint32_t newLnb = 0;  // the id of the LNB whose editor is open to add it; 0 while editing one
};

// Opens the antenna settings, shown and focused; false when they cannot be made.
bool antennaConfigurationOpen();
