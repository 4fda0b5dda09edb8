#pragma once
// The recordings screen: the folders and media of one store's current folder in a table with a sort
// choice and a store switch, the information of the entry under the cursor, and the keys that enter
// folders, play, rename, lock, delete and copy entries and open the store's disk manager. Renames
// and locks stay pending until the screen closes and the user agrees to save them.
#include "gui/tables/table.h"
#include "gui/windows/app_window.h"

class ComboBox;
class PVRManTableExtProvider;
class SwitchButton;
class WindowTitle;

class PVRManTableExt : public Table {
 public:
  ORB_CLASS(PVRManTableExt, 214, Table)
};

class PVRManagerExt : public ApplicationWindow {
 public:
  ORB_CLASS(PVRManagerExt, 213, ApplicationWindow)
  // Builds the window hidden on the Desktop, on the store chosen last.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the folder and the number of entries

  WindowTitle* title = nullptr;
  SwitchButton* store = nullptr;
  ComboBox* sort = nullptr;
  PVRManTableExt* table = nullptr;
  PVRManTableExtProvider* provider = nullptr;
  WindowTitle* info[5] = {};
  // What waits for the PIN: the action and the recording it is for.
  int32_t pinAction = 0;
  uint32_t pinRecording = 0;
  bool reselectOnClose = true;  // off when the screen closes for a playback
};

bool pvrManagerOpen();
// The store the recordings screen shows (kept while the program runs).
int pvrManagerStore();
// Lists the folder again (after a reset or a copy into it).
void pvrManagerRefresh(PVRManagerExt* m);
