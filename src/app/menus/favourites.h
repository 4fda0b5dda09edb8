#pragma once
// The favourites: the channels of one favourite group in a table; FAV moves to the next of the eight
// groups (cycling), OK puts the highlighted channel on air.
#include <cstdint>
#include <string>

#include "gui/windows/dialog.h"

class ChManTableProvider;
class Table;

class Favourites : public Dialog {
 public:
  ORB_CLASS(Favourites, 187, Dialog)
  // Starts on the group that TV control's favourite filter names (the first group without one).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;

  Table* table = nullptr;
  ChManTableProvider* provider = nullptr;
  int32_t group = 0;  // 0..7
  std::u16string titleText;
};

// The group after `group`, cycling over the eight.
int32_t favouritesNextGroup(int32_t group);
