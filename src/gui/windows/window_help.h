#pragma once
// The help descriptions of menus, combo-box pop-ups and text dialogs.
#include "gui/theme/look_sources.h"

extern const HelpDescription kMenuHelp;
extern const HelpDescription kComboMenuHelp;
extern const HelpDescription kTextInputHelp;
// The help bar height that shows every row of a description.
int32_t helpHeightFor(const HelpDescription& help);
