/*
 * Keeps a borrowed pointer to the focused control's help description and hands it to the help-bar
 * look for drawing. A help event reaches helpBarHandleEvent, which passes the description from the
 * event's first argument to helpBarSet. helpBarSet stores it and sends the look a help change
 * carrying the pointer. shownText walks the same description and keeps only its text items.
 */
#include "gui/widgets/help_bar.h"

#include "gui/core/look.h"
#include "gui/theme/looks.h"
#include "gui/theme/resources.h"
#include "gui/widgets/shown_text.h"

namespace {

// The row is read until kHelpEnd or its count of 5. Only the two kHelpText items give words to
// shownText; the icon items are skipped there.
constexpr HelpItem kInputboxItems[] = {{kHelpIcon, 66, 4},
                                       {kHelpIcon, 67, 4},
                                       {kHelpText, STR_INPUT_HELP, 20},
                                       {kHelpIcon, 70, 5},
                                       {kHelpText, STR_PROMPT_CANCEL, 8},
                                       {kHelpEnd, 0, 0}};
constexpr HelpRow kInputboxRows[] = {{kInputboxItems, 5}};

}  // namespace

const HelpDescription kInputboxHelp = {kInputboxRows, 1};
// A spin control takes the same keys: arrows step, digits enter.
const HelpDescription kSpinHelp = {kInputboxRows, 1};

int HelpBar::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* bar = static_cast<HelpBar*>(self);
  // The handler is installed only when no argument was passed to the init.
  if (!argument) bar->handleEvent = helpBarHandleEvent;
  widgetSetLook(bar, helpBarLook());
  return 1;
}

std::string HelpBar::shownText() const {
  std::string text;
  for (int32_t r = 0; help && help->rows && r < help->rowCount; r++) {
    const HelpRow& row = help->rows[r];
    if (r > 0) text += " | ";
    bool first = true;
    // A row count of 0 or below lets the items run until kHelpEnd alone.
    for (int32_t i = 0; row.items && (row.count <= 0 || i < row.count) && row.items[i].type != kHelpEnd; i++) {
      if (row.items[i].type != kHelpText) continue;
      if (!first) text += " ";
      text += shownUtf8(resString(row.items[i].value));
      first = false;
    }
  }
  return text;
}

int helpBarHandleEvent(EventListener* self, const UiEvent* event) {
  if (event->kind != kEventHelp) return 0;
  helpBarSet(static_cast<HelpBar*>(self), reinterpret_cast<const HelpDescription*>(event->p[0]));
  return 1;
}

HelpBar* helpBarNew() { return object_create<HelpBar>(); }

void helpBarSet(HelpBar* bar, const HelpDescription* help) {
  // Setting the same pointer again sends no change, so repeated help events for one control cause
  // no redraw.
  if (!bar || bar->help == help) return;
  bar->help = help;
  LookChange change{kChangeHelp, {reinterpret_cast<intptr_t>(help), 0}};
  widgetUpdate(widgetLook(bar), bar, &change);
}
