#pragma once
// A list of numbered entries with icons. The cursor moves over the entries that are visible and
// enabled, cyclically unless a focus link leads away at the end; the digits 1..9 and 0 (for 10) pick
// an entry by its number.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/look.h"
#include "gui/core/widget.h"
#include "gui/theme/look_sources.h"
#include "gui/windows/menu_entry.h"

class Menu;
using MenuCallback = void (*)(Menu* menu, int32_t cursor, void* userData);

enum MenuLayout : int32_t { kMenuVertical = 0, kMenuTwoColumns = 1, kMenuHorizontal = 2, kMenuAlternating = 3 };

struct MenuRecord {
  int32_t count = 0;
  int32_t secondCount = 0;  // kept, read by nobody here
  int32_t width = 0;        // vertical: the width; horizontal: the height
  const MenuEntry* entries = nullptr;
  MenuCallback moved = nullptr;
  MenuCallback activated = nullptr;
  void* userData = nullptr;
  int32_t cursor = 0;
  int32_t orientation = 0;  // 2 horizontal, 3 vertical alternating, else vertical
};

// Draws the entries in cells by layout kind: bevelled (when entries carry icons) or flat boxes, the
// cursor entry highlighted by where the focus is, numbers, icons and captions.
class MenuLook : public Look {
 public:
  ORB_CLASS(MenuLook, 50, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
  int32_t layout = kMenuVertical;
};
MenuLook* menuLook(int32_t layout);

class Menu : public Widget, public HelpSource {
 public:
  ORB_CLASS(Menu, 51, Widget)
  // The argument points to a MenuRecord; none, or no entries, fails.
  static int classInit(Object* self, void* argument);
  std::string shownText() const override;  // the cursor entry's caption
  const HelpDescription* helpDescription() const override { return help; }

  std::vector<MenuEntry> entries;
  int32_t secondCount = 0;
  std::vector<uint8_t> visible, enabled;
  int32_t cursor = 0;
  MenuCallback moved = nullptr, activated = nullptr;
  void* userData = nullptr;
  const HelpDescription* help = nullptr;
  int32_t entryWidth = 32, entryHeight = 32;
  int32_t iconWidth = 0, iconHeight = 0;
  int32_t firstNumber = 0;  // entries are numbered from firstNumber + 1
  int32_t layout = kMenuVertical;
};

Menu* menuNew(const MenuRecord* record);
int menuHandleEvent(EventListener* self, const UiEvent* event);
int32_t menuCount(const Menu* menu);
int32_t menuCursor(const Menu* menu);  // the value of the cursor entry; 0 without entries
int32_t menuCursorIndex(const Menu* menu);
void menuSetHelp(Menu* menu, const HelpDescription* help);  // null: the default
void menuSetFirstNumber(Menu* menu, int32_t n);
int32_t menuNumberOf(const Menu* menu, int32_t index);  // -1 when hidden
int menuSelectNumber(Menu* menu, int32_t number);
void menuSetVisible(Menu* menu, int32_t index);
void menuSetHidden(Menu* menu, int32_t index);
void menuEnable(Menu* menu, int32_t index);
void menuDisable(Menu* menu, int32_t index);
void menuSetLayout(Menu* menu, int32_t layout);
bool menuAvailable(const Menu* menu, int32_t index);
// The next available index from `from` in direction +1 or -1, cyclically, stopping after one full
// cycle: `from` itself when no other entry is available.
int32_t menuNextAvailable(const Menu* menu, int32_t from, int32_t step);
// The cell of an entry's visible position, absolute; empty for a hidden entry.
Rect menuEntryRect(const Menu* menu, int32_t index);
