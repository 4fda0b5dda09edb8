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
  kCapExit = 70,
  kCapOk = 71,
  kCapRed = 72,
  kCapGreen = 73,
  kCapBlue = 74,
  kCapYellow = 75,
};

// The help of a manager: move, OK saves; red deletes, green adds, yellow edits, EXIT closes.
extern const HelpDescription kManagerHelp;

// Puts the title at the top of the window's content and the table, with its rows fitted to the room
// left, centred under it; attaches the provider and gives the table the focus.
WindowTitle* managerLayout(ApplicationWindow* window, int32_t titleId, Table* table, TableDataProvider* provider);
// An id for a new record of the provider's kind: above every stored one and held by no row or change.
uint32_t managerNewId(RepositoryTableProvider* provider);
// The rows of the provider (the dump's figure of a manager).
int32_t managerRowCount(TableDataProvider* provider);
// Hides the window and has the event manager destroy it.
void managerClose(Widget* window);
// Shows a message with an OK button over the window.
void managerNotice(int32_t textId);
