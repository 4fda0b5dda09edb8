#pragma once
// The recordings screen: the folders and media of one store's current folder in a table with a sort
// choice and a store switch, the preview and information of the entry under the cursor, and the keys
// that enter folders, play, rename, lock, delete and copy entries and open the store's disk manager.
// Renames and locks stay pending until the screen closes and the user agrees to save them.
// Music and pictures play through a ListPlayer, full screen from the entry under the cursor on, or
// as the preview. The preview starts when the cursor has rested for nine seconds or on PAUSE and
// stops when the cursor moves. Event task, under the toolkit lock.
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
  int paint(GraphicsContext* gc) override;  // and the preview area open for a video preview
  // The folder, the number of entries and the preview running ("preview <title>").
  std::string shownText() const override;

  WindowTitle* title = nullptr;
  SwitchButton* store = nullptr;
  ComboBox* sort = nullptr;
  PVRManTableExt* table = nullptr;
  PVRManTableExtProvider* provider = nullptr;
  WindowTitle* info[6] = {};
  Rect previewArea{};          // where previews show, in the window (188 x 152, right of the table)
  uint32_t previewPlayer = 0;  // serial of the list player of a music or picture preview
  uint32_t previewVideo = 0;   // id of the recording whose video plays in the preview area
  uint32_t listPlayer = 0;     // serial of the full-screen list player
  int32_t ticks = 0;           // seconds since the cursor moved or the preview was refreshed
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
