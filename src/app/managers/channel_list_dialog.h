#pragma once
// The channel choice of the timer editor: the channels of TV control's current list (TV or radio) in
// a table; OK hands the channel under the cursor on, EXIT closes without a choice.
#include <cstdint>

#include "gui/tables/table.h"
#include "gui/windows/dialog.h"

class ChManTableProvider;

using ChannelChosen = void (*)(uint32_t channelId, void* userData);

class ChannelListDialog : public Dialog {
 public:
  ORB_CLASS(ChannelListDialog, 107, Dialog)
  // The argument points to a ChannelListRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the channel under the cursor

  Table* table = nullptr;
  ChManTableProvider* provider = nullptr;
  ChannelChosen chosen = nullptr;
  void* chosenData = nullptr;
};

struct ChannelListRecord {
  uint32_t current = 0;  // the channel the cursor starts on
  bool radio = false;
  ChannelChosen chosen = nullptr;  // only after OK on a channel
  void* userData = nullptr;
};
ChannelListDialog* channelListDialogNew(const ChannelListRecord& record);
