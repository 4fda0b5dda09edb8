#pragma once
// Ready-made dialogs: one line of text, and a date with a time of day.
#include <cstdint>

#include "gui/widgets/inputbox.h"
#include "gui/windows/dialog.h"

class SpinGroup;
struct HelpDescription;

struct TextInputRecord {
  DialogRecord dialog;
  InputboxRecord input;
};

class TextInputDialog : public Dialog {
 public:
  ORB_CLASS(TextInputDialog, 77, Dialog)
  // The argument points to a TextInputRecord.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // destroys the input box

  Inputbox* input = nullptr;
  const HelpDescription* help = nullptr;
};

TextInputDialog* textDialogNew(const TextInputRecord* record);
int textDialogHandleEvent(EventListener* self, const UiEvent* event);

class TimeInputDialog : public Dialog {
 public:
  ORB_CLASS(TimeInputDialog, 80, Dialog)
  // The argument points to a DialogRecord (a width of 0 becomes 224).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // destroys both groups

  SpinGroup* time = nullptr;
  SpinGroup* date = nullptr;
};

constexpr int32_t kEventWizardBack = 29;
constexpr int32_t kEventWizardNext = 43;
constexpr int32_t kEventWizardEnd = 14;

TimeInputDialog* timeDialogNew(const DialogRecord* record);
int timeDialogHandleEvent(EventListener* self, const UiEvent* event);
// The date style of a menu language: 1 English, 3 German, 0 the others.
int32_t timeDialogDateStyle(int32_t menuLanguage);
void timeDialogSetTime(TimeInputDialog* dialog, int64_t time);  // hours, minutes, seconds of the time
void timeDialogSetDate(TimeInputDialog* dialog, int64_t time);  // its day
int32_t timeDialogTime(const TimeInputDialog* dialog);          // seconds of the day
int32_t timeDialogDate(const TimeInputDialog* dialog);          // the day number (MJD)
// Whether the wizard wants the time dialog's BACK, OK and EXIT posted (the on-screen manager
// registers it); without one nothing is posted.
void timeDialogSetPostGate(bool (*allowed)());
