/*
 * Two small forms edit a MotorFields value. EditMotorDialog edits the east and west limits, and
 * EditAngleDialog edits the USALS offset as a magnitude and a direction. initDialog copies the
 * caller's fields, callback and user data into the dialog. On OK the accept template reads the
 * form through editMotorValues or editAngleValues and calls done only when those succeed. Both
 * readers start from the original fields, so a field that a form does not show passes through
 * unchanged.
 */
#include "app/install/motor_dialogs.h"

#include <cstdlib>
#include <string>

#include "gui/theme/string_ids.h"
#include "store/channels/records.h"

namespace {

// These indices are the positions of the rows in the arrays that classInit builds, so they must
// keep the same order.
enum MotorRow : int32_t { kRowEast, kRowWest, kMotorRows };
enum AngleRow : int32_t { kRowOffset, kRowDirection, kAngleRows };

// The value of the chosen option is the sign of the offset: east 1, west -1. Option index 1 is
// west.
const InputOption kDirections[] = {{nullptr, STR_INST_EAST, 1}, {nullptr, STR_INST_WEST, -1}};

std::u16string numberText(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

template <class D>
bool initDialog(D* d, void* argument, int32_t titleId, ClassId classId) {
  // The argument must point to a MotorEditRecord, and both callers reject null before this.
  const auto& rec = *static_cast<MotorEditRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = titleId;
  dialog.width = kEditDialogWidth;
  dialog.height = 200;
  dialog.helpHeight = kEditHelpHeight;
  // The parent is set up from the local DialogRecord, not from the caller's argument.
  if (!object_initAsParent(d, &dialog, classId)) return false;
  d->original = rec.fields;
  d->done = rec.done;
  d->doneData = rec.userData;
  return true;
}

template <class D, bool (*values)(D*, MotorFields*)>
bool accept(Dialog* dialog) {
  auto* d = static_cast<D*>(dialog);
  MotorFields fields;
  // When the values do not hold, done is not called and false is returned.
  if (!values(d, &fields)) return false;
  if (d->done) d->done(fields, d->doneData);
  return true;
}

template <class D>
void destroyForm(Object* self) {
  auto* d = static_cast<D*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

int motorKeys(EventListener* self, const UiEvent* event) {
  return editFormHandleEvent(self, event, accept<EditMotorDialog, editMotorValues>);
}
int angleKeys(EventListener* self, const UiEvent* event) {
  return editFormHandleEvent(self, event, accept<EditAngleDialog, editAngleValues>);
}

}  // namespace

// limitEast, limitWest and usalsOffset keep the order of the aggregate's fields.
MotorFields motorFieldsOf(const LNB& l) { return {l.limitEast, l.limitWest, l.usalsOffset}; }

void motorStore(const MotorFields& f, LNB* l) {
  // Narrowing to int16_t keeps the values because both maxima (30000 and 1800) are below 32767.
  l->limitEast = int16_t(f.limitEast);
  l->limitWest = int16_t(f.limitWest);
  l->usalsOffset = int16_t(f.usalsOffset);
}

int EditMotorDialog::classInit(Object* self, void* argument) {
  auto* d = static_cast<EditMotorDialog*>(self);
  if (!argument || !initDialog(d, argument, STR_INST_MOTOR_LIMITS, kClassId)) return 0;
  const std::u16string east = numberText(d->original.limitEast), west = numberText(d->original.limitWest);
  // Five digits are enough for the largest limit, 30000.
  const InputTextData eastText{east.c_str(), kInputDigits, 5, 0};
  const InputTextData westText{west.c_str(), kInputDigits, 5, 0};
  const InputRowRecord rows[kMotorRows] = {{kLabelText, STR_INST_LIMIT_EAST, nullptr, kRowText, &eastText},
                                           {kLabelText, STR_INST_LIMIT_WEST, nullptr, kRowText, &westText}};
  d->form = editFormInit(d, rows, kMotorRows, motorKeys);
  return d->form != nullptr;
}

int EditAngleDialog::classInit(Object* self, void* argument) {
  auto* d = static_cast<EditAngleDialog*>(self);
  if (!argument || !initDialog(d, argument, STR_INST_DISH_OFFSET_TITLE, kClassId)) return 0;
  // Only the magnitude is shown, and the sign becomes the direction option. For example, -250
  // shows "250" with option 1 (west).
  const std::u16string offset = numberText(std::abs(d->original.usalsOffset));
  const InputTextData offsetText{offset.c_str(), kInputDigits, 4, 0};
  InputOptionData direction{2, d->original.usalsOffset < 0 ? 1 : 0, kDirections};
  const InputRowRecord rows[kAngleRows] = {{kLabelText, STR_INST_DISH_OFFSET, nullptr, kRowText, &offsetText},
                                           {kLabelText, STR_INST_DIRECTION, nullptr, kRowOptions, &direction}};
  d->form = editFormInit(d, rows, kAngleRows, angleKeys);
  return d->form != nullptr;
}

void EditMotorDialog::classDestroy(Object* self) { destroyForm<EditMotorDialog>(self); }
void EditAngleDialog::classDestroy(Object* self) { destroyForm<EditAngleDialog>(self); }

bool editMotorValues(EditMotorDialog* d, MotorFields* out) {
  if (!d || !d->form) return false;
  // The copy of the original carries usalsOffset through unchanged.
  MotorFields f = d->original;
  // Each limit must lie from 0 to kMotorLimitMax, and either failure rejects both.
  if (!editFormNumber(d->form, kRowEast, 0, kMotorLimitMax, &f.limitEast) ||
      !editFormNumber(d->form, kRowWest, 0, kMotorLimitMax, &f.limitWest))
    return false;
  *out = f;
  return true;
}

bool editAngleValues(EditAngleDialog* d, MotorFields* out) {
  if (!d || !d->form) return false;
  MotorFields f = d->original;
  int32_t offset = 0;
  if (!editFormNumber(d->form, kRowOffset, 0, kUsalsOffsetMax, &offset)) return false;
  // The magnitude times the option's value restores the sign. For example, 250 with west (-1)
  // gives -250.
  f.usalsOffset = offset * editFormOption(d->form, kRowDirection);
  *out = f;
  return true;
}
