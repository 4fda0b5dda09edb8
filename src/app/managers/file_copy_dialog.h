#pragma once
// The copy of one recording into a folder, shown as a progress bar: the copy runs on a task of its own
// ("appFileCopy"), the dialog follows its progress on its ticks, and when it ends tells the user that
// the copy is complete or failed. EXIT cancels a running copy (which then leaves no target behind).
#include <cstdint>
#include <string>

#include "gui/windows/dialog.h"
#include "pvr/recordings/recording.h"

class ProgressBar;
class Thread;
struct FileCopyJob;

using FileCopyDone = void (*)(int32_t result, void* userData);  // a CopyResult

class FileCopyDialog : public Dialog {
 public:
  ORB_CLASS(FileCopyDialog, 162, Dialog)
  // The argument points to a FileCopyRecord. Attaches the dialog hidden and starts the copy.
  static int classInit(Object* self, void* argument);
  // Cancels a copy still running and waits for its task.
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the percentage

  ProgressBar* bar = nullptr;
  Thread* thread = nullptr;
  FileCopyJob* job = nullptr;
  FileCopyDone done = nullptr;
  void* doneData = nullptr;
};

struct FileCopyRecord {
  RecordingRef source;
  std::string targetFolder;     // with trailing '/'
  FileCopyDone done = nullptr;  // after the copy ended, on the event task
  void* userData = nullptr;
};
FileCopyDialog* fileCopyNew(const FileCopyRecord& record);
