/*
 * Implements a spin control, a widget bound to one word of a value record that it edits through a
 * pluggable set function and shows as text. Construction from a SpinRecord picks the word shown.
 * Key presses step the value, set a digit and hand the key on to the owning form, or forward OK.
 * spinSet runs the set function, then the changed callback, then a redraw of the parent group for
 * the units halves of times and days and for month and year. The hour, minute, second and day
 * readers join the tens and units words of the same record.
 */
#include "gui/widgets/spin_control.h"

#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/core/look.h"
#include "gui/theme/resources.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/shown_text.h"
#include "gui/widgets/spin_control_look.h"
#include "gui/widgets/spin_group.h"

namespace {

// Tens halves are not listed; their set function redraws the group itself when it moves the units.
bool redrawsGroup(int32_t type) {
  return type == kSpinHourUnits || type == kSpinMinuteUnits || type == kSpinSecondUnits || type == kSpinDayUnits ||
         type == kSpinMonth || type == kSpinYear;
}

// A list control's record is a SpinList rather than words, so it gives 0, as do a missing control
// or record.
int32_t word(const SpinControl* spin, int32_t i) {
  return spin && spin->value && spin->type != kSpinList ? static_cast<const int32_t*>(spin->value)[i] : 0;
}

// Both words are read whichever half the control is; e.g. hour tens 1 and units 5 give 15, and a
// control of another type gives 0.
int32_t pairOf(const SpinControl* spin, int32_t tens) {
  return spin && (spin->type == tens || spin->type == tens + 1)
             ? word(spin, spinShownWord(tens)) * 10 + word(spin, spinShownWord(tens + 1))
             : 0;
}

// When the digit is accepted, the key passed to the owner becomes a move right. A result from the
// owner, or a refused digit, is returned as it stands; otherwise focus moves to the right
// neighbour.
int digitKey(SpinControl* spin, const UiEvent* event) {
  const bool accepted = spinSet(spin, int32_t(event->p[0] - '0')) == 1;
  if (accepted) widgetRedraw(spin);
  int result = 0;
  // The owner's handler may destroy this control, so the serial is kept and checked with live_find
  // before the control is used again.
  const uint32_t serial = spin->serial;
  if (Widget* owner = live_findAs<Widget>(spin->owner)) {
    UiEvent passed = *event;
    if (accepted) passed.p[0] = kKeyRight;
    result = listenerHandle(owner, &passed);
  }
  if (result || !accepted || live_find(serial) != spin) return result;
  // The entry moves on to the next field.
  if (Widget* next = widgetNeighbour(spin, kLinkRight)) desktopSetFocus(desktopGet(), next);
  return 1;
}

}  // namespace

// Index of the word in the value record that a control of each type shows; a type out of range
// gives 0.
int32_t spinShownWord(int32_t type) {
  static constexpr int32_t kWords[kSpinTypes] = {2, 1, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3,
                                                 4, 5, 0, 1, 2, 3, 2, 3, 4, 5, 6, 1};
  return type >= 0 && type < kSpinTypes ? kWords[type] : 0;
}

// Month and year controls are wider (60 and 80) than the 20 of the other types.
int32_t spinWidth(int32_t type) { return type == kSpinMonth ? 60 : type == kSpinYear ? 80 : 20; }

int SpinControl::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  const auto& record = *static_cast<const SpinRecord*>(argument);
  // Construction fails without a record, with a type outside 0 .. kSpinTypes - 1, or without a
  // value record.
  if (record.type < 0 || record.type >= kSpinTypes || !record.value) return 0;
  auto* spin = static_cast<SpinControl*>(self);
  spin->handleEvent = spinHandleEvent;
  spin->type = record.type;
  spin->set = record.set ? record.set : spinStandardSet;
  spin->changed = record.changed;
  spin->value = record.value;
  // A list control points at its SpinList's index, every other type at its shown word inside the
  // record, so the record must outlive the control.
  spin->word = record.type == kSpinList ? &static_cast<SpinList*>(record.value)->index
                                        : static_cast<int32_t*>(record.value) + spinShownWord(record.type);
  // The owner is kept as a serial and looked up with live_find on each use, so a destroyed owner
  // reads as none.
  spin->owner = record.owner ? record.owner->serial : kNoSerial;
  spin->row = record.row;
  spin->wrap = record.wrap;
  widgetResize(spin, spinWidth(record.type), kSpinHeight);
  widgetSetLook(spin, spinControlLook(record.font));
  return 1;
}

std::string SpinControl::shownText() const { return shownUtf8(spinText(this).c_str()); }

// classInit only reads the record through the void* argument.
SpinControl* spinNew(const SpinRecord& record) { return object_create<SpinControl>(const_cast<SpinRecord*>(&record)); }

int spinHandleEvent(EventListener* self, const UiEvent* event) {
  auto* spin = static_cast<SpinControl*>(self);
  // Focus events redraw the control and, on gaining focus, set its help, but are never consumed.
  if (event->kind == kEventFocus) {
    widgetRedraw(spin);
    if (event->p[0] == kFocusGained) widgetSetHelp(spin, &kSpinHelp);
    return 0;
  }
  // Only key presses go further: up and down step by one, digits go to digitKey, and OK goes to
  // the owner when there is one.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  const intptr_t code = event->p[0];
  if (isUpKey(code) || isDownKey(code)) {
    spinStep(spin, isUpKey(code) ? 1 : -1);
    widgetRedraw(spin);
    return 1;
  }
  if (isDigitKey(code)) return digitKey(spin, event);
  if (code == kKeyOk)
    if (Widget* owner = live_findAs<Widget>(spin->owner)) return listenerHandle(owner, event);
  return 0;
}

int32_t spinValue(const SpinControl* spin) { return spin && spin->word ? *spin->word : 0; }

int spinSet(SpinControl* spin, int32_t value) {
  if (!spin || !spin->set || !spin->word) return 0;
  // The set function stores the value itself, so the changed callback gets the word as stored,
  // which may differ from the value asked for (a wrapped digit).
  if (spin->set(spin, value) != 1) return 0;
  if (spin->changed) spin->changed(spin, *spin->word);
  if (redrawsGroup(spin->type))
    if (auto* group = object_as<SpinGroup>(widgetParent(spin))) groupRedrawAll(group, kChangeValue);
  return 1;
}

// Up from 9 asks for 10; the set function decides whether that wraps round to 0 or is refused.
int spinStep(SpinControl* spin, int32_t step) { return spinSet(spin, spinValue(spin) + step); }

int32_t spinHours(const SpinControl* spin) { return pairOf(spin, kSpinHourTens); }
int32_t spinMinutes(const SpinControl* spin) { return pairOf(spin, kSpinMinuteTens); }
int32_t spinSeconds(const SpinControl* spin) { return pairOf(spin, kSpinSecondTens); }
int32_t spinDay(const SpinControl* spin) { return pairOf(spin, kSpinDayTens); }
int32_t spinMonth(const SpinControl* spin) { return spin && spin->type == kSpinMonth ? spinValue(spin) : 0; }
int32_t spinYear(const SpinControl* spin) { return spin && spin->type == kSpinYear ? spinValue(spin) : 0; }

// A list shows the option at its index (empty for an index out of range or a null text), a month
// its resource name for 1 to 12, and the sign + for 0 and - for 1.
std::u16string spinText(const SpinControl* spin) {
  if (!spin || !spin->word) return {};
  const int32_t v = *spin->word;
  switch (spin->type) {
    case kSpinList: {
      const auto* list = static_cast<const SpinList*>(spin->value);
      if (!list->options || v < 0 || v >= list->count || !list->options[v].text) return {};
      return list->options[v].text;
    }
    case kSpinMonth:
      return v >= 1 && v <= 12 ? resString(STR_MONTH_JAN - 1 + v) : u"";
    case kSpinSign:
      return v == 0 ? u"+" : v == 1 ? u"-" : u"";
    default: {
      std::u16string text;
      // The magnitude is built in 64 bits so that the most negative int32 can be negated; e.g. -7
      // gives magnitude 7, text "7", then "-7".
      const int64_t wide = v;
      uint64_t magnitude = wide < 0 ? uint64_t(-wide) : uint64_t(wide);
      // The do-while emits at least one digit, so 0 gives "0".
      do text.insert(text.begin(), char16_t(u'0' + magnitude % 10));
      while (magnitude /= 10);
      if (wide < 0) text.insert(text.begin(), u'-');
      return text;
    }
  }
}
