#pragma once
// The software-update page of the system settings: the update method (receive from the broadcast,
// the USB store, the serial line or the network; send the channel lists, the backup, the software or
// everything). OK stores the method as the configuration's update mode and starts it in the progress
// dialog; BACK, EXIT and MENU leave without change.
#include <cstdint>
#include <vector>

#include "gui/tables/input_table.h"
#include "gui/windows/dialog.h"

// The methods offered, in the order shown (caption -> update mode).
const std::vector<InputOption>& otaMethods();

class OTADialog : public Dialog {
 public:
  ORB_CLASS(OTADialog, 118, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;
  InputTable* form = nullptr;
};
