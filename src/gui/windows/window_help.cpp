/*
 * Builds the static help shown in menus, combo pop-ups and text dialogs: item lists (key icons and
 * texts, each ended by a kHelpEnd entry) are grouped into rows with counts, and the rows into the
 * three exported descriptions. helpHeightFor sizes a help bar from a description's row count.
 */
#include "gui/windows/window_help.h"

#include "gui/theme/looks.h"
#include "gui/theme/string_ids.h"

namespace {

// Key caps: 66 up, 67 down, 70 exit, 71 OK; each followed by what the key does, in the menu language.
const HelpItem kMoveItems[] = {
    {kHelpIcon, 66, 4}, {kHelpIcon, 67, 4}, {kHelpText, STR_HELP_SELECT, 18}, {kHelpEnd, 0, 0}};
const HelpItem kConfirmItems[] = {{kHelpIcon, 71, 5}, {kHelpText, STR_HELP_CONFIRM, 18}, {kHelpEnd, 0, 0}};
const HelpItem kCancelItems[] = {{kHelpIcon, 70, 5}, {kHelpText, STR_PROMPT_CANCEL, 18}, {kHelpEnd, 0, 0}};
const HelpItem kTextItems[] = {{kHelpIcon, 66, 4},
                               {kHelpIcon, 67, 4},
                               {kHelpText, STR_INPUT_HELP, 16},
                               {kHelpIcon, 70, 5},
                               {kHelpText, STR_PROMPT_CANCEL, 12},
                               {kHelpEnd, 0, 0}};

// Each row's count is its items before the kHelpEnd terminator: kMoveItems has four entries and
// counts 3. Adding an item means changing both the array and this count.
const HelpRow kMenuRows[] = {{kMoveItems, 3}, {kConfirmItems, 2}};
const HelpRow kComboRows[] = {{kMoveItems, 3}, {kConfirmItems, 2}, {kCancelItems, 2}};
const HelpRow kTextRows[] = {{kTextItems, 5}};

}  // namespace

// The row counts match the lengths of the row arrays above.
const HelpDescription kMenuHelp = {kMenuRows, 2};
const HelpDescription kComboMenuHelp = {kComboRows, 3};
const HelpDescription kTextInputHelp = {kTextRows, 1};

// For kComboMenuHelp, with 3 rows, this gives 3 * kHelpRowHeight + 14.
int32_t helpHeightFor(const HelpDescription& help) { return help.rowCount * kHelpRowHeight + 14; }
