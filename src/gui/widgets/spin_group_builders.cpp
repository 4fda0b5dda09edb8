// The spin groups the screens build: time, date, signed number and digit rows.
#include <iterator>

#include "gui/core/desktop.h"
#include "gui/theme/draw.h"
#include "gui/widgets/label.h"
#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"

namespace {

constexpr int32_t kSeparatorWidth = 20;
constexpr int32_t kGroupHeight = 36;
constexpr int32_t kDigitWidth = 20, kNarrowDigitWidth = 16;
constexpr int32_t kDigitGroupWidth = 164, kNarrowDigitGroupWidth = 132;

// Groups made here own their children and are attached to the desktop before any child is added.
SpinGroup* groupNew(int32_t kind, int32_t width, int32_t height) {
  SpinGroup* group = object_create<SpinGroup>();
  if (!group) return nullptr;
  group->kind = kind;
  group->ownsChildren = 1;
  widgetResize(group, width, height);
  containerAttach(desktopGet(), group);
  return group;
}

// The group made visible (centred while still at 0, 0), or destroyed when a child could not be made.
SpinGroup* finish(SpinGroup* group, bool complete) {
  if (!group) return nullptr;
  // An incomplete group is destroyed along with the children it already holds, since it owns them.
  if (!complete) {
    widgetDestroy(group);
    return nullptr;
  }
  widgetSetVisible(group, 1);
  return group;
}

// Each record points at the group's own value words, so all controls of a group edit the same
// words. Owner, row, wrap and font come only from digit-group arguments, and a width of 0 keeps
// the type's own spinWidth.
bool addSpin(SpinGroup* group, int32_t type, SpinSetFunction set, int32_t width = 0, int32_t height = 32,
             const DigitGroupArgs* args = nullptr) {
  SpinRecord record;
  record.type = type;
  record.set = set;
  record.value = group->value;
  if (args) {
    record.owner = args->owner;
    record.row = args->row;
    record.wrap = args->wrap;
    record.font = args->font;
  }
  SpinControl* spin = spinNew(record);
  if (!spin) return false;
  if (width > 0) widgetResize(spin, width, height);
  // A child the group refuses is destroyed here, since nothing else holds it.
  return groupAdd(group, spin) || (widgetDestroy(spin), false);
}

bool addSeparator(SpinGroup* group, const char16_t* text) {
  Label* label = labelNew(text);
  if (!label) return false;
  // A separator is 20 wide and as high as a spin control.
  widgetResize(label, kSeparatorWidth, kSpinHeight);
  labelSetAlignment(label, kAlignCentre, kAlignCentre);
  return groupAdd(group, label) || (widgetDestroy(label), false);
}

SpinGroup* digitGroup(const DigitGroupArgs& args, SpinSetFunction firstSet, SpinSetFunction set) {
  // A count outside 1..6 gives null before anything is built.
  if (args.count < 1 || args.count > 6) return nullptr;
  SpinGroup* group = groupNew(kGroupDigits, args.narrow ? kNarrowDigitGroupWidth : kDigitGroupWidth, args.height + 4);
  if (!group) return nullptr;
  group->value[0] = args.count;
  // The left inset grows by one digit width per missing digit; e.g. four digits start 40 further
  // in and end where six would.
  if (args.placement == 3) group->insets[0] += (6 - args.count) * kDigitWidth;
  const int32_t width = args.narrow ? kNarrowDigitWidth : kDigitWidth;
  bool ok = true;
  for (int32_t i = 0; ok && i < args.count; i++)
    ok = addSpin(group, kSpinDigitFirst + i, i == 0 ? firstSet : set, width, args.height, &args);
  return finish(group, ok);
}

}  // namespace

SpinGroup* spinTimeHMS() {
  SpinGroup* group = groupNew(kGroupTime, 164, kGroupHeight);
  if (!group) return nullptr;
  bool ok = true;
  for (int32_t part = 0; ok && part < 3; part++) {
    if (part > 0) ok = addSeparator(group, u":");
    // The types run 8, 9, ':', 10, 11, ':', 12, 13, i.e. tens and units of hours, minutes and
    // seconds.
    for (int32_t half = 0; ok && half < 2; half++) ok = addSpin(group, kSpinHourTens + 2 * part + half, nullptr);
  }
  return finish(group, ok);
}

SpinGroup* spinDate(int32_t style) {
  enum Part { kDay, kMonth, kYear, kNone };
  static constexpr struct {
    Part parts[3];
    const char16_t* separator;
  } kStyles[] = {{{kDay, kMonth, kYear}, u"/"}, {{kDay, kMonth, kYear}, u"-"}, {{kYear, kMonth, kDay}, u"/"},
                 {{kDay, kMonth, kYear}, u"."}, {{kDay, kMonth, kNone}, u"/"}, {{kDay, kMonth, kNone}, u"-"},
                 {{kDay, kMonth, kNone}, u"."}};
  // An unknown style gives null before a group is made.
  if (style < 0 || style >= int32_t(std::size(kStyles))) return nullptr;
  SpinGroup* group = groupNew(kGroupDate, 224, kGroupHeight);
  if (!group) return nullptr;
  // Day tens stays 0, so a new group shows day 01, the first month and the year floor.
  group->value[1] = 1, group->value[2] = 1, group->value[3] = kDateYearFloor;
  bool ok = true;
  // Parts stop at the first kNone, so styles 4 to 6 have no year control, although the year word
  // is still set.
  for (int32_t i = 0; ok && i < 3 && kStyles[style].parts[i] != kNone; i++) {
    if (i > 0) ok = addSeparator(group, kStyles[style].separator);
    switch (kStyles[style].parts[i]) {
      case kDay:
        ok = ok && addSpin(group, kSpinDayTens, nullptr) && addSpin(group, kSpinDayUnits, nullptr);
        break;
      case kMonth:
        ok = ok && addSpin(group, kSpinMonth, nullptr);
        break;
      // Only kYear reaches default, since kNone ends the loop first.
      default:
        ok = ok && addSpin(group, kSpinYear, nullptr);
        break;
    }
  }
  return finish(group, ok);
}

SpinGroup* spinSigned(int32_t maximum, int32_t allowNegative) {
  // Five children always (hundreds, '.', two decimals, degree sign), plus a sign control when
  // negatives are allowed and the higher digits as the maximum needs; e.g. maximum 5000 with
  // negatives gives 5+1+0+1 = 7 children, 144 wide.
  const int32_t children = 5 + (allowNegative ? 1 : 0) + (maximum > 9999 ? 1 : 0) + (maximum > 999 ? 1 : 0);
  SpinGroup* group = groupNew(kGroupSigned, kDigitWidth * children + 4, kGroupHeight);
  if (!group) return nullptr;
  group->value[0] = allowNegative ? 1 : 0;
  group->value[7] = maximum;
  bool ok = !allowNegative || addSpin(group, kSpinSign, nullptr);
  // Digits the maximum cannot reach get no control, and their words stay 0.
  if (ok && maximum > 9999) ok = addSpin(group, kSpinSignedFirst, nullptr);
  if (ok && maximum > 999) ok = addSpin(group, kSpinSignedFirst + 1, nullptr);
  ok = ok && addSpin(group, kSpinSignedFirst + 2, nullptr) && addSeparator(group, u".") &&
       addSpin(group, kSpinSignedFirst + 3, nullptr) && addSpin(group, kSpinSignedLast, nullptr) &&
       addSeparator(group, u"\u00BA");
  return finish(group, ok);
}

SpinGroup* spinDigits(const DigitGroupArgs& args) { return digitGroup(args, spinDigitSet, spinDigitSet); }
SpinGroup* spinDigits60(const DigitGroupArgs& args) { return digitGroup(args, spinDigit60Set, spinDigitSet); }
SpinGroup* spinDigits2(const DigitGroupArgs& args) { return digitGroup(args, spinDigit2Set, spinDigitSet); }
// A frequency group checks every digit, not only the first, against the front-end range.
SpinGroup* spinFrequency(const DigitGroupArgs& args) { return digitGroup(args, spinFrequencySet, spinFrequencySet); }
