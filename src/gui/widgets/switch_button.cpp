/*
 * Builds SwitchButton widgets from a SwitchButtonRecord and handles their key presses. classInit
 * copies the record's options into the button and installs switchHandleEvent and the shared
 * SwitchButtonLook. Each press of the button's key moves index on round the options, passes the
 * previously current value to the callback, then asks the look to refresh. switchSelect and
 * switchSetExtraText change index and extra with no callback and no redraw; shownText joins the
 * current caption and the extra text.
 */
#include "gui/widgets/switch_button.h"

#include "gui/core/look.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/widgets/shown_text.h"
#include "gui/widgets/switch_button_look.h"

int SwitchButton::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& record = *static_cast<const SwitchButtonRecord*>(argument);
  // A negative count, or a positive count with no option array, fails. A count of 0 with no array
  // is accepted and leaves the option list empty.
  if (record.count < 0 || (record.count > 0 && !record.options)) return 0;
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* button = static_cast<SwitchButton*>(self);
  button->handleEvent = switchHandleEvent;
  button->key = record.key;
  button->iconId = record.iconId;
  button->icon = themeIcon(record.iconId);
  button->callback = record.callback;
  button->user = record.user;
  // Options keep the record's order, so index i is the record's option i.
  for (int32_t i = 0; i < record.count; i++)
    button->options.push_back({resString(record.options[i].words[2]), record.options[i].words[4]});
  widgetSetLook(button, switchButtonLook());
  return 1;
}

std::string SwitchButton::shownText() const {
  // With no valid current option, only the extra text is reported.
  if (index < 0 || index >= int32_t(options.size())) return shownUtf8(extra.c_str());
  return shownUtf8(options[size_t(index)].caption) + shownUtf8(extra.c_str());
}

SwitchButton* switchButtonNew(const SwitchButtonRecord& record) {
  // object_create takes a mutable pointer; classInit only reads the record.
  return object_create<SwitchButton>(const_cast<SwitchButtonRecord*>(&record));
}

int switchHandleEvent(EventListener* self, const UiEvent* event) {
  auto* button = static_cast<SwitchButton*>(self);
  // Focus changes only need a redraw and are left unconsumed (0).
  if (event->kind == kEventFocus) {
    widgetRedraw(button);
    return 0;
  }
  // Anything but a press of this button's own key is left for other handlers.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed || event->p[0] != button->key) return 0;
  const int32_t count = int32_t(button->options.size());
  // With no options the key is still consumed, but nothing changes and there is no callback.
  if (count < 1) return 1;
  const int32_t previous = button->options[size_t(button->index)].value;
  // With three options, index 2 goes to (2 + 1) % 3 = 0. With a single option the index stays 0,
  // but the callback still runs.
  if (count >= 2) button->index = (button->index + 1) % count;
  if (button->callback) button->callback(button, previous, button->user);
  // The refresh comes after the callback, so any change the callback makes to the button is drawn
  // as well.
  LookChange change{kChangeHelp, {0, 0}};
  widgetUpdate(widgetLook(button), button, &change);
  return 1;
}

int switchSelect(SwitchButton* button, int32_t value) {
  if (!button) return 0;
  // On duplicate values the first matching option wins. The index changes without a redraw.
  for (size_t i = 0; i < button->options.size(); i++)
    if (button->options[i].value == value) {
      button->index = int32_t(i);
      return 1;
    }
  return 0;
}

// A null button reads as index 0.
int32_t switchIndex(const SwitchButton* button) { return button ? button->index : 0; }

void switchSetExtraText(SwitchButton* button, const char16_t* text) {
  // A null text clears the extra text.
  if (button) button->extra = text ? text : u"";
}
