#pragma once
// The mosaic: nine channels of the current list around the one on air, three by three, with a cursor
// that the cursor keys move; MOSAIC or OK ends it and puts the chosen channel on air, EXIT ends it and
// goes back to the channel that was on air. It is live: its task "appMosaic" puts the cells' channels
// on air in turn and keeps a small picture of each in its cell, round after round, until the mosaic
// ends. Made when the mosaic starts and destroyed when it ends.
//
// Locking: the window lives on the event task under the toolkit lock. The task and the window share
// the run record (the frames taken, the stop flag and the end of the task) under the record's own
// mutex, held only to copy a frame in or out (never while drawing); the task takes the toolkit lock (never with the
// record's mutex held) only to ask for a redraw. Ending the mosaic stops the task and waits for its end with the
// toolkit lock set aside, so the task and TV control's tuner can finish what they do.
#include <cstdint>
#include <memory>

#include "gui/windows/app_window.h"

class OSDManager;
struct Image;
struct MosaicRun;

constexpr int32_t kMosaicCells = 9;

class MosaicDialog : public ApplicationWindow {
 public:
  ORB_CLASS(MosaicDialog, 238, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "mosaic <cursor>: <name>"
  int32_t first = 0;                       // list position of the first cell
  int32_t cells = 0;                       // cells holding a channel
  int32_t cursor = 0;                      // the chosen cell
  uint32_t original = 0;                   // the channel on air when the mosaic started
  Image* pictures[kMosaicCells] = {};      // the cells' pictures as drawn (event task only)
  std::shared_ptr<MosaicRun> run;          // shared with the task
};

bool mosaicOpen(OSDManager* m);
// Ends the mosaic: the chosen channel goes on air, the window goes, back to viewing.
void mosaicEnd(OSDManager* m);
// Ends it without a choice: the channel on air at the start comes back.
void mosaicClose(OSDManager* m);
// The mosaic open now, else null; the cells whose picture the task has taken, and its rounds done.
MosaicDialog* mosaicOpened();
int32_t mosaicPictures(const MosaicDialog* d);
int32_t mosaicRounds(const MosaicDialog* d);
