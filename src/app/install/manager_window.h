#pragma once
// What the satellite and transponder managers share: a title over a table that fills the window, the
// help of their keys, a fresh record id that no pending addition holds yet, and closing.
#include <cstdint>

#include "gui/tables/table.h"
#include "gui/theme/look_sources.h"

class ApplicationWindow;
class WindowTitle;
class RepositoryTableProvider;

// Key caps of the help bars.
enum HelpCap : int32_t {
  kCapUp = 66,
  kCapDown = 67,
  kCapLeft = 68,
  kCapRight = 69,
  kCapExit = 70,
  kCapOk = 71,
  kCapRed = 72,
  kCapGreen = 73,
  kCapBlue = 74,
  kCapYellow = 75,
  kCapTvRadio = 87,
  kCapList = 88,
  kCapText = 89,
  kCapEpg = 92,
  kCapInfo = 94,
};

// The help of the managers: move, OK saves and the keys of their filters; red deletes, green adds,
// yellow edits, EXIT closes. The satellite transponders' list has a third row (LIST and EPG choose the
// satellite): its window gives the help bar the room of helpHeightFor.
extern const HelpDescription kSatManagerHelp, kTransManagerHelp, kSatTransManagerHelp;

// Puts the title at the top of the window's content and the table, with its rows fitted to the room
// left, centred under it; attaches the provider and gives the table the focus. With `controls`, a row
// of that height is left free between the title and the table (managerControlsY gives its top).
WindowTitle* managerLayout(ApplicationWindow* window, int32_t titleId, Table* table, TableDataProvider* provider,
                           int32_t controls = 0);
int32_t managerControlsY(ApplicationWindow* window, WindowTitle* title);
// The table again after a filter changed: the cursor stays on its record while that is shown, else
// goes to the first row shown; the window repaints.
void managerRefilter(Table* table);
// An id for a new record of the provider's kind: above every stored one and held by no row or change.
uint32_t managerNewId(RepositoryTableProvider* provider);
// The rows of the provider (the dump's figure of a manager).
int32_t managerRowCount(TableDataProvider* provider);
// Hides the window and has the event manager destroy it.
void managerClose(Widget* window);
// Shows a message with an OK button over the window.
void managerNotice(int32_t textId);
