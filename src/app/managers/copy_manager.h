#pragma once
// The copier between the stores: two panes, each the folders and media of one store's current folder
// with a store switch of its own (the left on P, the right on the TV/radio key). OK enters a folder,
// BACK goes up (not above the store's PVR folder), green moves the focus to the other pane, red
// deletes, yellow makes a new folder and blue copies the selected recording into the other pane's
// folder. EXIT and MENU close it. While the recordings lock is on, deleting a locked recording (or a
// folder holding one) asks the PIN first.
#include <string>

#include "gui/tables/table.h"
#include "gui/windows/app_window.h"

class PVRManTableExtProvider;
class SwitchButton;
class WindowTitle;

class CopyManTableExt : public Table {
 public:
  ORB_CLASS(CopyManTableExt, 217, Table)
};

struct CopyPane {
  CopyManTableExt* table = nullptr;
  PVRManTableExtProvider* provider = nullptr;
  SwitchButton* store = nullptr;
  int32_t storeIndex = 0;
};

class CopyManager : public ApplicationWindow {
 public:
  ORB_CLASS(CopyManager, 216, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // both folders and the focused pane

  CopyPane panes[2];
  int32_t focused = 0;
  WindowTitle* line = nullptr;  // the selected entry: channel text and start date
  std::string pinEntry;         // the entry whose deletion waits for the PIN ("" none)
};

bool copyManagerOpen();
// Lists both panes again.
void copyManagerRefresh(CopyManager* m);
