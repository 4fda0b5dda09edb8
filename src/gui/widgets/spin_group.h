#pragma once
// A row of spin controls (and separator labels) that edit one value together: a time, a date, a
// signed number in hundredths, or a number of digits. A group is a top-level window of its own, so
// that keys reach its controls; forms and dialogs move it over their rows.
#include <cstdint>
#include <string>

#include "gui/core/look.h"
#include "gui/core/widget_container.h"

class SpinControl;

enum SpinGroupKind : int32_t { kGroupTime = 1, kGroupDate = 2, kGroupSigned = 3, kGroupDigits = 4 };
constexpr int32_t kSpinRecordWords = 8;
constexpr int32_t kDateYearFloor = 2008;

class SpinGroup : public WidgetContainer {
 public:
  ORB_CLASS(SpinGroup, 69, WidgetContainer)
  static void classDestroy(Object* self);  // destroys the children it owns
  // The children's texts one after another ("01:02:05").
  std::string shownText() const override;

  uint32_t first = kNoSerial, last = kNoSerial;  // spin controls, for the focus links
  int32_t value[kSpinRecordWords] = {};
  int32_t ownsChildren = 0;
  int32_t kind = 0;
  int32_t nextOffset = -1;  // where groupAdd puts the next child; -1: at the left inset
};

// Places the child right of the previous one, links spin controls left and right, and makes the
// first spin control the focus child.
int groupAdd(SpinGroup* group, Widget* child);
// Time: seconds of the day (0 .. 86399; a later time counts within its day, a negative one is
// refused). Date: a modified Julian day, years before 2008 shown as 2008. Signed: refused beyond the
// maximum, or negative when negatives are not allowed. Digits: the number's last digits.
int groupSetValue(SpinGroup* group, int32_t value);
int32_t groupValue(const SpinGroup* group);
void groupRedrawAll(SpinGroup* group, int32_t change);
// The spin controls, left to right.
SpinControl* groupSpin(SpinGroup* group, int32_t index);

// The constructors. Each builds an attached, visible group with its children (null when out of
// memory or for a bad argument).
SpinGroup* spinTimeHMS();
// Styles: 0 d/m/y, 1 d-m-y, 2 y/m/d, 3 d.m.y, 4 d/m, 5 d-m, 6 d.m.
SpinGroup* spinDate(int32_t style);
// A value in hundredths shown as degrees with two decimals, up to `maximum`.
SpinGroup* spinSigned(int32_t maximum, int32_t allowNegative);

struct DigitGroupArgs {
  Widget* owner = nullptr;  // takes unhandled keys (a form), or null
  int32_t row = 0;
  int32_t count = 6;  // 1 .. 6
  int32_t wrap = 1;
  int32_t height = 32;
  int32_t font = 1;
  int32_t narrow = 0;     // 16-pixel controls
  int32_t placement = 0;  // 3: fewer digits stand where six would end
};
SpinGroup* spinDigits(const DigitGroupArgs& args);
SpinGroup* spinDigits60(const DigitGroupArgs& args);   // the first digit 0-5
SpinGroup* spinDigits2(const DigitGroupArgs& args);    // the first digit 0-1
SpinGroup* spinFrequency(const DigitGroupArgs& args);  // six digits of a frequency in kHz
