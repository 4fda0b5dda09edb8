#pragma once
// The timer editor: channel (chosen from a list), name, start and end (local date and time, each set
// in a time dialog), repeat mode and target. It works on its own copy of the timer; the end is kept
// within the limits of the target after every change, and OK stores the rows into that copy (a
// Monday-to-Friday start on a weekend moves on to the Monday) before the owner's callback runs.
#include <cstdint>

#include "gui/tables/input_table.h"
#include "gui/windows/dialog.h"
#include "pvr/timers/timer.h"

class EditTimerDialog;
// Runs when the dialog closes; `confirmed` after OK.
using EditTimerDone = void (*)(EditTimerDialog* dialog, int confirmed, void* owner);

enum EditTimerRow : int32_t {
  kEditRowChannel = 0,
  kEditRowName = 1,
  kEditRowStart = 2,
  kEditRowEnd = 3,
  kEditRowRepeat = 4,
  kEditRowTarget = 5,
  kEditRows = 6
};

struct EditTimerRecord {
  const TimerValues* timer = nullptr;  // null: a new timer
  EditTimerDone done = nullptr;
  void* owner = nullptr;
};

class EditTimerDialog : public Dialog {
 public:
  ORB_CLASS(EditTimerDialog, 106, Dialog)
  // The argument points to an EditTimerRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  TimerValues timer;       // the dialog's timer; its start is local time after OK
  int64_t localStart = 0;  // local seconds
  int64_t localEnd = 0;
  bool isNew = false;
  bool diskMounted = false;
  EditTimerDone done = nullptr;
  void* owner = nullptr;
};

EditTimerDialog* editTimerNew(const EditTimerRecord& record);
// Sets the start, end or target as the rows do (each then limits the end).
void editTimerSetStart(EditTimerDialog* d, int64_t localStart);
void editTimerSetEnd(EditTimerDialog* d, int64_t localEnd);
void editTimerSetTarget(EditTimerDialog* d, uint16_t target);
// Another channel: its id, and its name when the name still is the old channel's.
void editTimerSetChannel(EditTimerDialog* d, uint32_t channelId);
// Stores the rows into the dialog's timer (what OK does before closing).
void editTimerStore(EditTimerDialog* d);
