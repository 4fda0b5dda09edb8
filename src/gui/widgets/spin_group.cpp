/*
 * Manages a row of spin controls that share one eight-word value record and converts that record
 * to and from one number. groupAdd places children left to right and links the spin controls into
 * a chain that starts at `first`; groupSpin and groupRedrawAll walk it through right neighbours.
 * groupSetValue splits a value into the words according to the group kind and redraws the
 * controls, and groupValue joins the words back. Children are destroyed with the group only when
 * it owns them.
 */
#include "gui/widgets/spin_group.h"

#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/widgets/spin_control.h"
#include "runtime/time/mjd.h"
#include "runtime/time/time_format.h"

namespace {

int32_t* words(SpinGroup* g) { return g->value; }

// Word 0 holds the digit count, clamped to 1..6; words 1..count hold the digits.
int32_t digitCount(const SpinGroup* g) { return g->value[0] < 1 ? 1 : g->value[0] > 6 ? 6 : g->value[0]; }

}  // namespace

void SpinGroup::classDestroy(Object* self) {
  auto* group = static_cast<SpinGroup*>(self);
  if (!group->ownsChildren) return;
  for (uint32_t serial : containerChildSerials(group)) widgetDestroy(containerFindChild(group, serial));
}

std::string SpinGroup::shownText() const {
  std::string text;
  for (uint32_t serial : containerChildSerials(const_cast<SpinGroup*>(this)))
    if (Widget* child = containerFindChild(const_cast<SpinGroup*>(this), serial)) text += child->shownText();
  return text;
}

int groupAdd(SpinGroup* group, Widget* child) {
  if (!group || !child) return 0;
  // The first child goes at the left inset and each later one at the right edge of the one before;
  // with inset 2 and 20-wide children they stand at 2, 22, 42. All stand at the top inset.
  const int32_t offset = group->nextOffset < 0 ? group->insets[0] : group->nextOffset;
  if (!containerAddChild(group, child, offset, group->insets[1])) return 0;
  group->nextOffset = offset + widgetRect(child).width;
  // Only spin controls join the focus chain; labels only take space.
  if (auto* spin = object_as<SpinControl>(child)) {
    if (auto* previous = live_findAs<SpinControl>(group->last)) {
      widgetLinkHorizontal(previous, spin);
    } else {
      group->first = spin->serial;
      containerSetFocusChild(group, spin);
    }
    group->last = spin->serial;
  }
  return 1;
}

// Walks `index` steps right from the first spin control; null when the chain is shorter.
SpinControl* groupSpin(SpinGroup* group, int32_t index) {
  SpinControl* spin = group ? live_findAs<SpinControl>(group->first) : nullptr;
  while (spin && index-- > 0) spin = object_as<SpinControl>(widgetNeighbour(spin, kLinkRight));
  return spin;
}

int groupSetValue(SpinGroup* group, int32_t value) {
  if (!group) return 0;
  int32_t* w = words(group);
  switch (group->kind) {
    case kGroupTime: {
      if (value < 0) return 0;
      const TimeOfDay t = time_splitDay(value);
      const int32_t parts[3] = {t.hours, t.minutes, t.seconds};
      for (int i = 0; i < 3; i++) w[2 * i] = parts[i] / 10, w[2 * i + 1] = parts[i] % 10;
      break;
    }
    case kGroupDate: {
      const Date d = date_fromMjd(value);
      w[0] = d.day / 10, w[1] = d.day % 10, w[2] = d.month;
      w[3] = d.year < kDateYearFloor ? kDateYearFloor : d.year;
      break;
    }
    case kGroupSigned: {
      // Taken in 64 bits so the most negative value can be negated. Word 0 allows negatives, word
      // 1 is the sign, words 2..6 are the digits from the 10000s down, and word 7 is the maximum.
      const int64_t magnitude = value < 0 ? -int64_t(value) : value;
      if (magnitude > w[7] || (value < 0 && !w[0])) return 0;
      w[1] = value < 0 ? 1 : 0;
      int64_t rest = magnitude;
      // e.g. 1234 stores 0, 1, 2, 3, 4 in words 2..6.
      for (int i = 6; i >= 2; i--, rest /= 10) w[i] = int32_t(rest % 10);
      break;
    }
    case kGroupDigits: {
      uint32_t rest = uint32_t(value);
      // Only the last `count` digits are kept, and a negative value is taken as its unsigned bit
      // pattern; e.g. count 3 and 12345 store 3, 4, 5 in words 1..3.
      for (int i = digitCount(group); i >= 1; i--, rest /= 10) w[i] = int32_t(rest % 10);
      break;
    }
    default:
      return 0;
  }
  groupRedrawAll(group, kChangeValue);
  return 1;
}

int32_t groupValue(const SpinGroup* group) {
  if (!group) return 0;
  const int32_t* w = group->value;
  switch (group->kind) {
    case kGroupTime:
      // e.g. words 0,1,0,2,0,5 give 1*3600 + 2*60 + 5 = 3725.
      return (w[0] * 10 + w[1]) * 3600 + (w[2] * 10 + w[3]) * 60 + w[4] * 10 + w[5];
    case kGroupDate:
      return date_toMjd(w[0] * 10 + w[1], w[2], w[3]);
    case kGroupSigned: {
      int32_t number = 0;
      for (int i = 2; i <= 6; i++) number = number * 10 + w[i];
      // A non-zero word 1 makes the number negative.
      return w[1] ? -number : number;
    }
    case kGroupDigits: {
      int32_t number = 0;
      for (int i = 1; i <= digitCount(group); i++) number = number * 10 + w[i];
      return number;
    }
    default:
      return 0;
  }
}

// Sends one change code to the look of each spin control in the chain; separator labels are not in
// it and are not updated.
void groupRedrawAll(SpinGroup* group, int32_t change) {
  LookChange code{change, {0, 0}};
  for (SpinControl* spin = groupSpin(group, 0); spin; spin = object_as<SpinControl>(widgetNeighbour(spin, kLinkRight)))
    widgetUpdate(widgetLook(spin), spin, &code);
}
