// The set functions the toolkit's groups use. A value out of a field's range is refused, except by
// the digit functions with the wrap flag set, which go round. Entering the value a field already
// holds is accepted, so that typing the digits of a time moves on even where a digit stays the same.
#include <algorithm>

#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"

namespace {

int (*g_variantSource)() = nullptr;

int32_t* words(SpinControl* spin) { return static_cast<int32_t*>(spin->value); }

int store(SpinControl* spin, int32_t value) {
  *spin->word = value;
  return 1;
}

// A digit of 0..max: wraps round with the wrap flag, else refused out of range.
int digitWithin(SpinControl* spin, int32_t value, int32_t max) {
  if (value < 0 || value > max) {
    if (!spin->wrap) return 0;
    value = value < 0 ? max : 0;
  }
  return store(spin, value);
}

// One half of a two-digit field whose value must lie in low..high. A tens digit is taken whenever
// some units digit completes it within the range, and the units are then brought into it: typing
// 2 over hour 15 gives 23, typing 3 over day 25 gives 31, so the digits that follow land as typed.
int pairWithin(SpinControl* spin, int32_t value, int32_t tensWord, int32_t low, int32_t high) {
  if (value < 0 || value > 9) return 0;
  int32_t* w = words(spin);
  if (spin->word != w + tensWord) {
    const int32_t pair = w[tensWord] * 10 + value;
    return pair < low || pair > high ? 0 : store(spin, value);
  }
  const int32_t unitsLow = std::max(0, low - value * 10), unitsHigh = std::min(9, high - value * 10);
  if (unitsLow > unitsHigh) return 0;
  int32_t& units = w[tensWord + 1];
  const int32_t clamped = std::clamp(units, unitsLow, unitsHigh);
  store(spin, value);
  if (clamped != units) {
    units = clamped;
    if (auto* group = object_as<SpinGroup>(widgetParent(spin))) groupRedrawAll(group, kChangeValue);
  }
  return 1;
}

int signedDigit(SpinControl* spin, int32_t value) {
  if (value < 0 || value > 9) return 0;
  int32_t* w = words(spin);
  const int32_t position = spin->type - kSpinSignedFirst;  // 0: the 10000s
  if (position == 0 && value > 3) return 0;
  int32_t number = 0;
  for (int32_t i = 0; i < 5; i++) number = number * 10 + (i == position ? value : w[2 + i]);
  if (number > w[7]) return 0;
  return store(spin, value);
}

int32_t power10(int32_t n) {
  int32_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

int spinStandardSet(SpinControl* spin, int32_t value) {
  if (!spin || !spin->word) return 0;
  switch (spin->type) {
    case kSpinNumber: {
      const int32_t* w = words(spin);
      return value >= w[0] && value <= w[1] ? store(spin, value) : 0;
    }
    case kSpinList: {
      const auto* list = static_cast<const SpinList*>(spin->value);
      return value >= 0 && value < list->count && value != list->index ? store(spin, value) : 0;
    }
    case kSpinHourTens:
    case kSpinHourUnits:
      return pairWithin(spin, value, 0, 0, 23);
    case kSpinMinuteTens:
    case kSpinMinuteUnits:
      return pairWithin(spin, value, 2, 0, 59);
    case kSpinSecondTens:
    case kSpinSecondUnits:
      return pairWithin(spin, value, 4, 0, 59);
    case kSpinDayTens:
    case kSpinDayUnits:
      return pairWithin(spin, value, 0, 1, 31);
    case kSpinMonth:
      return value >= 1 && value <= 12 ? store(spin, value) : 0;
    case kSpinYear:
      return value >= 1970 && value <= 9999 ? store(spin, value) : 0;
    case kSpinSign:
      return (value == 0 || (value == 1 && words(spin)[0])) ? store(spin, value) : 0;
    default:
      if (spin->type >= kSpinSignedFirst && spin->type <= kSpinSignedLast) return signedDigit(spin, value);
      return spinDigitSet(spin, value);
  }
}

int spinDigitSet(SpinControl* spin, int32_t value) { return spin && spin->word ? digitWithin(spin, value, 9) : 0; }
int spinDigit60Set(SpinControl* spin, int32_t value) { return spin && spin->word ? digitWithin(spin, value, 5) : 0; }
int spinDigit2Set(SpinControl* spin, int32_t value) { return spin && spin->word ? digitWithin(spin, value, 1) : 0; }

void spinSetFrontEndVariantSource(int (*source)()) { g_variantSource = source; }

FrequencyRange spinFrequencyRange() {
  switch (g_variantSource ? g_variantSource() : 0) {
    case 1:
    case 3:
      return {470000, 855250};
    case 4:
      return {47000, 855250};
    default:
      return {0, 999999};
  }
}

int spinFrequencySet(SpinControl* spin, int32_t value) {
  if (!spin || !spin->word || spin->type < kSpinDigitFirst || spin->type > kSpinDigitLast) return 0;
  int32_t* w = words(spin);
  const int32_t count = w[0] < 1 ? 1 : w[0] > 6 ? 6 : w[0];
  const int32_t position = spin->type - kSpinDigitFirst;
  if (position >= count) return 0;
  int64_t number = 0;
  for (int32_t i = 0; i < count; i++) number = number * 10 + w[1 + i];
  // The digit replaced by the value asked for, before any wrapping: -1 and 10 count as such.
  const int64_t asked = number + int64_t(value - w[1 + position]) * power10(count - 1 - position);
  const FrequencyRange range = spinFrequencyRange();
  const int32_t limit = asked > range.high ? range.low : asked < range.low ? range.high : -1;
  if (limit <= 0) return digitWithin(spin, value, 9);
  // Past an end the range goes round to the other end.
  for (int32_t i = count - 1, rest = limit; i >= 0; i--, rest /= 10) w[1 + i] = rest % 10;
  if (auto* group = object_as<SpinGroup>(widgetParent(spin))) groupRedrawAll(group, kChangeValue);
  return 1;
}
