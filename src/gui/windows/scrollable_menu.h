#pragma once
// A plain text list that scrolls inside a fixed number of visible rows, keeping one row of context
// beyond the cursor when it scrolls.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/look.h"
#include "gui/core/widget.h"
#include "gui/theme/look_sources.h"
#include "gui/windows/menu_entry.h"

class ScrollableMenu;
using ScrollableMenuCallback = void (*)(ScrollableMenu* menu, int32_t cursor, void* userData);

struct ScrollableMenuRecord {
  int32_t count = 0;
  int32_t width = 0;
  int32_t entryHeight = 0;  // 0: NORMAL font size + 8
  const MenuEntry* entries = nullptr;
  ScrollableMenuCallback moved = nullptr;
  ScrollableMenuCallback activated = nullptr;
  void* userData = nullptr;
  int32_t cursor = 0;
  int32_t visibleRows = 0;
};

class ScrollableMenuLook : public Look {
 public:
  ORB_CLASS(ScrollableMenuLook, 208, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

class ScrollableMenu : public Widget, public HelpSource {
 public:
  ORB_CLASS(ScrollableMenu, 207, Widget)
  // The argument points to a ScrollableMenuRecord; none, or no entries, fails.
  static int classInit(Object* self, void* argument);
  std::string shownText() const override;
  const HelpDescription* helpDescription() const override { return help; }

  std::vector<MenuEntry> entries;
  int32_t entryHeight = 32;
  int32_t cursor = 0;
  ScrollableMenuCallback moved = nullptr, activated = nullptr;
  void* userData = nullptr;
  const HelpDescription* help = nullptr;
  int32_t visibleRows = 1;
  int32_t firstShown = 0;
};

ScrollableMenu* smenuNew(const ScrollableMenuRecord* record);
int smenuHandleEvent(EventListener* self, const UiEvent* event);
int32_t smenuCursor(const ScrollableMenu* menu);  // the cursor entry's value
void smenuSetHelp(ScrollableMenu* menu, const HelpDescription* help);
// A copy of the entries; the cursor and view start again at the top. 0 for no entries.
int smenuSetEntries(ScrollableMenu* menu, const MenuEntry* entries, int32_t count);
// The first row shown for a cursor when the menu opens.
int32_t smenuInitialFirst(int32_t count, int32_t visibleRows, int32_t cursor);
