#pragma once
// The channel manager's table: number, name, scrambled, tuner inputs, favourite groups (drawn as the
// groups' icons), lock, delete mark and skip. Digits 1-8 toggle the cursor channel's favourite
// group, COLOUR_1 its deletion mark, COLOUR_3 its lock (behind the PIN when the configuration's lock
// option asks for it), COLOUR_4 its skip flag; each change repaints and sets the modified flag.
// Other keys page and move the cursor. Event task only.
#include <cstdint>

#include "gui/tables/table.h"

enum ChManToggle : int32_t { kToggleFavourite, kToggleDelete, kToggleLock, kToggleSkip };

class ChManTable : public Table {
 public:
  ORB_CLASS(ChManTable, 86, Table)
  static int classInit(Object* self, void* argument);

  bool modified = false;
};

ChManTable* chmanTableNew(int32_t rowsPerPage);
// Toggles a flag of the cursor channel (`group` 1-8 for a favourite group) without asking for a PIN.
int chmanTableToggle(ChManTable* t, int32_t what, int32_t group = 0);
