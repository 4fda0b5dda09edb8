#pragma once
// One field of a value record held elsewhere (by its SpinGroup, or by a screen): a digit, an hour,
// a month, a list choice ... Up and down step the field, a digit sets it and moves on to the right;
// a set function decides what the field takes.
#include <cstdint>
#include <string>

#include "gui/core/widget.h"

enum SpinType : int32_t {
  kSpinNumber = 0,  // record {min, max, value}
  kSpinList = 1,    // record SpinList
  kSpinDigitFirst = 2,
  kSpinDigitLast = 7,  // record {count, digits...}
  kSpinHourTens = 8,
  kSpinHourUnits = 9,
  kSpinMinuteTens = 10,
  kSpinMinuteUnits = 11,
  kSpinSecondTens = 12,
  kSpinSecondUnits = 13,
  kSpinDayTens = 14,  // date record {day tens, day units, month, year}
  kSpinDayUnits = 15,
  kSpinMonth = 16,
  kSpinYear = 17,
  kSpinSignedFirst = 18,  // signed record {negative allowed, sign, 5 digits, maximum}
  kSpinSignedLast = 22,
  kSpinSign = 23,
};
constexpr int32_t kSpinTypes = 24;

struct SpinOption {
  const char16_t* text;
  int32_t value;
};
struct SpinList {
  int32_t count;
  int32_t index;
  const SpinOption* options;
};

class SpinControl;

// A form that owns spin controls tells their look which row its cursor is on: the controls of that
// row are highlighted while the form holds the focus, when the row is a row of digit groups.
class SpinOwner {
 public:
  virtual ~SpinOwner() = default;
  virtual int32_t currentRow() const = 0;
  virtual bool isDigitGroupRow(int32_t row) const = 0;
};

// 1 accepted (and stored), 0 refused.
using SpinSetFunction = int (*)(SpinControl* spin, int32_t value);
using SpinChanged = void (*)(SpinControl* spin, int32_t value);

struct SpinRecord {
  int32_t type = kSpinNumber;
  SpinSetFunction set = nullptr;  // null: the standard set function of the type
  SpinChanged changed = nullptr;
  void* value = nullptr;    // the value record (int32_t words, or a SpinList)
  Widget* owner = nullptr;  // takes the digits and OK after the control (a form), or null
  int32_t row = 0;          // the row in the owner
  int32_t wrap = 0;         // stepping past an end of a digit wraps round
  int32_t font = 1;         // 2: the small-font look
};

class SpinControl : public Widget {
 public:
  ORB_CLASS(SpinControl, 68, Widget)
  // The argument must point to a SpinRecord; without one the construction fails.
  static int classInit(Object* self, void* argument);
  std::string shownText() const override;

  int32_t type = kSpinNumber;
  SpinSetFunction set = nullptr;
  SpinChanged changed = nullptr;
  void* value = nullptr;
  int32_t* word = nullptr;  // the word this field shows
  uint32_t owner = kNoSerial;
  int32_t row = 0;
  int32_t wrap = 0;
};

SpinControl* spinNew(const SpinRecord& record);
int spinHandleEvent(EventListener* self, const UiEvent* event);
// The word a type shows, and the control's width (height 32).
int32_t spinShownWord(int32_t type);
int32_t spinWidth(int32_t type);
constexpr int32_t kSpinHeight = 32;

int32_t spinValue(const SpinControl* spin);  // the shown word; 0 without one
// The set function's answer; when accepted, the changed callback gets the stored value, and a field
// that is half of a two-digit time or date value has its group redrawn.
int spinSet(SpinControl* spin, int32_t value);
int spinStep(SpinControl* spin, int32_t step);
// Tens x 10 + units of an hour (8, 9), minute (10, 11), second (12, 13) or day (14, 15) field, the
// month (16) or the year (17); 0 for the other types.
int32_t spinHours(const SpinControl* spin);
int32_t spinMinutes(const SpinControl* spin);
int32_t spinSeconds(const SpinControl* spin);
int32_t spinDay(const SpinControl* spin);
int32_t spinMonth(const SpinControl* spin);
int32_t spinYear(const SpinControl* spin);
// The text the control shows: an option, a month name, a sign or a number.
std::u16string spinText(const SpinControl* spin);

// Set functions. The standard one of each type; digits of 0-9, of a first digit 0-5 and of a first
// digit 0-1 (they wrap when the control's wrap flag is set); the frequency digits of a six-digit group.
int spinStandardSet(SpinControl* spin, int32_t value);
int spinDigitSet(SpinControl* spin, int32_t value);
int spinDigit60Set(SpinControl* spin, int32_t value);
int spinDigit2Set(SpinControl* spin, int32_t value);
int spinFrequencySet(SpinControl* spin, int32_t value);

// The front-end variant code of the device layer (0 none, 1 and 3: 470000-855250 kHz, 4:
// 47000-855250, others 0-999999), registered at start-up; without one the code is 0.
void spinSetFrontEndVariantSource(int (*source)());
struct FrequencyRange {
  int32_t low, high;
};
FrequencyRange spinFrequencyRange();
