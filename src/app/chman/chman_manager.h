#pragma once
// The channel manager: the TV or radio channels in a ChManTable, a switch between the two lists, the
// sort choice (which renumbers), the satellite filter for variants that have one, and an information
// line for the channel under the cursor. INFO edits the channel (number with move or swap, name),
// FAV names the favourite groups, COLOUR_2 deletes a group of channels, TEXT edits the PIDs. Leaving
// with edits asks whether to save them. Created on demand (by class, or chmanOpen) and destroyed when
// it closes. Event task only.
#include <cstdint>
#include <string>

#include "app/chman/chman_dialogs.h"
#include "gui/windows/app_window.h"

class ChManTable;
class Channel;
class ChManTableProvider;
class ComboBox;
class SwitchButton;
class WindowTitle;

class ChManager : public ApplicationWindow {
 public:
  ORB_CLASS(ChManager, 89, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // "channel manager: <cursor row>"

  ChManTable* table = nullptr;
  ChManTableProvider* provider = nullptr;
  SwitchButton* mode = nullptr;
  ComboBox* sort = nullptr;
  WindowTitle* title = nullptr;  // the satellite filter's name (variants with a filter)
  WindowTitle* info = nullptr;
  int32_t satellite = -2;
  int32_t lastSort = 10;
  bool databaseChanged = false;
  int32_t nextNumber = 0;  // after a move: the number after the last one used
  ChannelEdit pending;     // a move waiting for the answer about the filtered list
  uint32_t pendingId = 0;
};

ChManager* chmanOpen();
// What an edit confirmed in the channel editor does to the channel under the cursor (the filtered
// move asks first). Also the tests' way in.
void chmanApplyEdit(ChManager* m, const ChannelEdit& edit);
// The information line's text for a channel (as edited: the row's copy when it has one).
std::u16string chmanInfoLine(const Channel* channel);
// Leaving: asks when there are edits; the window closes when answered (or at once without edits).
void chmanLeave(ChManager* m);
