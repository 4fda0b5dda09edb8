#pragma once
// The mosaic: nine channels of the current list around the one on air, three by three, with a cursor
// that the cursor keys move; MOSAIC or OK ends it and puts the chosen channel on air, EXIT ends it
// without a change. Made when the mosaic starts and destroyed when it ends. Event task, under the
// toolkit lock.
#include <cstdint>

#include "gui/windows/app_window.h"

class OSDManager;

constexpr int32_t kMosaicCells = 9;

class MosaicDialog : public ApplicationWindow {
 public:
  ORB_CLASS(MosaicDialog, 238, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "mosaic <cursor>: <name>"
  int32_t first = 0;                       // list position of the first cell
  int32_t cells = 0;                       // cells holding a channel
  int32_t cursor = 0;                      // the chosen cell
};

bool mosaicOpen(OSDManager* m);
// Ends the mosaic: the chosen channel goes on air, the window goes, back to viewing.
void mosaicEnd(OSDManager* m);
// Ends it without a change of channel.
void mosaicClose(OSDManager* m);
