#pragma once
// The timer list: the user's timers in a table with a sort choice, two lines about the timer under the
// cursor, and the keys that delete (red), edit (green), add (yellow) and change the target (record)
// of timers. Changes stay pending until the list closes and the user agrees to save them; the save
// writes them merged with what the scheduler changed meanwhile and wakes the scheduler.
#include "gui/tables/table.h"
#include "gui/windows/app_window.h"
#include "pvr/timers/timer.h"

class ComboBox;
class EditTimerDialog;
class TimerManTableProvider;
class WindowTitle;

class TimerManTable : public Table {
 public:
  ORB_CLASS(TimerManTable, 104, Table)
};

class TimerManager : public ApplicationWindow {
 public:
  ORB_CLASS(TimerManager, 103, ApplicationWindow)
  // Builds the window hidden on the Desktop.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the number of timers listed

  WindowTitle* title = nullptr;
  ComboBox* sort = nullptr;
  TimerManTable* table = nullptr;
  TimerManTableProvider* provider = nullptr;
  WindowTitle* lines[2] = {};
  uint32_t editor = 0;  // serial of the open editor, 0 when none
  bool editingNew = false;
  bool holdsApplication = false;  // the on-screen manager is in the application state for this list
  TimerValues awaitingPin;        // a new timer waiting for the PIN
};

// Opens the timer list, shown and focused; false when it cannot be made.
bool timerManagerOpen();
// The two information lines of a timer (local times, channel and transponder data).
std::u16string timerInfoLine1(int64_t start, uint16_t duration);
std::u16string timerInfoLine2(uint32_t channelId);
