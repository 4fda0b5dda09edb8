#pragma once
// The progress of a software-update step: a status line and a bar over the task that does the work
// (see ota_job.h). BACK, EXIT and MENU cancel it. When the task ends the dialog closes and tells the
// outcome: a received package is offered for installing (yes installs it through the store's checked
// restore and refreshes TV control's lists), a found update service is offered, the rest is a message.
#include <cstdint>
#include <string>

#include "gui/windows/dialog.h"

class Label;
class ProgressBar;
class Thread;
struct OtaJob;

class OTAProgressDialog : public Dialog {
 public:
  ORB_CLASS(OTAProgressDialog, 119, Dialog)
  // The argument points to the mode (int32_t), or for the module's header to an OtaRequest; none:
  // the configured mode. Starts the task at once.
  static int classInit(Object* self, void* argument);
  // Cancels a task still running and waits for it.
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the status text and the percentage

  Label* status = nullptr;
  ProgressBar* bar = nullptr;
  Thread* thread = nullptr;
  OtaJob* job = nullptr;
};
