/*
 * Builds and tracks the toolkit windows for module pages. A page record (MmiPage) owns its cells
 * and texts, while an MmiScreen owns the window, its widgets and copies of the texts they show,
 * and sits on the g_screens list. mmiMenuPage and mmiEnquiryPage make the record with newPage,
 * then build the window under the toolkit lock; mmiPageOpen makes it current and posts an open
 * event carrying the window. Key presses reach pageHandleEvent and menu activation reaches choose,
 * and both turn them into callback reasons. Closing or freeing a page retires its screen: the
 * window is hidden and given a tick, and the next tick destroys it, so the window can outlive the
 * record without pointing at it.
 */
#include "gui/ci/mmi_page.h"

#include <algorithm>
#include <new>
#include <vector>

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/label.h"
#include "gui/windows/app_window.h"
#include "gui/windows/layout.h"
#include "gui/windows/scrollable_menu.h"
#include "gui/windows/window_title.h"
#include "runtime/pool_allocator.h"
#include "runtime/text/utf8.h"
#include "runtime/text/wstr.h"

namespace {

constexpr int POOL = POOL_FTA_APPLICATION_MMI;
constexpr int32_t kPageWidth = 592, kPageHeight = 480;
constexpr int32_t kMenuEntryHeight = 30, kMenuRows = 10, kMenuExtraWidth = 30;
constexpr int32_t kMenuTitleWidth = 584, kMenuTitleHeight = 44, kLabelHeight = 32;
constexpr int32_t kEnquiryTitleHeight = 40, kEnquiryBoxHeight = 32, kEnquiryCharWidth = 20, kEnquiryTextExtra = 60;
constexpr int32_t kTitleTextRoom = 2 * 32 + 8;
constexpr int32_t kAlignCentre = 2;

// Placement-constructs T in a pool block; null when the pool refuses.
template <class T, class... Args>
T* poolNew(Args&&... args) {
  void* block = pool_alloc(POOL, int32_t(sizeof(T)));
  return block ? ::new (block) T{std::forward<Args>(args)...} : nullptr;
}
// Only for objects made by poolNew with the same T, since the freed size is sizeof(T).
template <class T>
void poolDelete(T* p) {
  if (!p) return;
  p->~T();
  pool_free(POOL, p, int32_t(sizeof(T)));
}

// One text copy owned by a screen, freed in destroyScreen.
struct Block {
  char16_t* text;
};

}  // namespace

// The window of a page and what it is made of. It lives until the event task destroys the window,
// which may be after the page record is gone, so it owns copies of the texts its widgets show.
struct MmiScreen {
  // kMmiPageMenu or kMmiPageEnquiry; decides what the Ok key does.
  int32_t kind = 0;
  ApplicationWindow* window = nullptr;
  // The scrollable menu or the input box, or null for a menu with no rows.
  Widget* focus = nullptr;
  WindowTitle* title = nullptr;
  Label* subtitle = nullptr;
  Label* bottom = nullptr;
  std::vector<Block, PoolAllocator<Block, POOL_FTA_APPLICATION_MMI>> blocks;
  MmiPage* page = nullptr;  // null once the page is closed: the window waits to be destroyed
  // Link in g_screens.
  MmiScreen* next = nullptr;
};

namespace {

// Under the toolkit lock.
MmiPage* g_current = nullptr;
MmiScreen* g_screens = nullptr;  // every screen whose window exists

// Linear search by window pointer; null for windows not made here.
MmiScreen* screenOf(const EventListener* window) {
  for (MmiScreen* s = g_screens; s; s = s->next)
    if (s->window == window) return s;
  return nullptr;
}

// Copies the text into the screen's list so it outlives the page; on pool or vector failure it
// returns a static empty literal, so the widget still gets a text and nothing leaks.
const char16_t* keep(MmiScreen* s, const char16_t* text) {
  const int32_t length = wstr_length(text);
  auto* copy = static_cast<char16_t*>(pool_alloc(POOL, (length + 1) * int32_t(sizeof(char16_t))));
  if (!copy) return u"";
  wstr_copy(copy, text ? text : u"");
  try {
    s->blocks.push_back({copy});
  } catch (const std::bad_alloc&) {
    mmiTextFree(copy);
    return u"";
  }
  return copy;
}

// Unlinks first, then destroys the widgets before the window and before the texts they show, and
// frees the record last.
void destroyScreen(MmiScreen* s) {
  for (MmiScreen** p = &g_screens; *p; p = &(*p)->next)
    if (*p == s) {
      *p = s->next;
      break;
    }
  widgetDestroy(s->focus);
  widgetDestroy(s->title);
  widgetDestroy(s->subtitle);
  widgetDestroy(s->bottom);
  widgetDestroy(s->window);
  for (Block& b : s->blocks) mmiTextFree(b.text);
  poolDelete(s);
}

// The page lets go of its window: hidden now, destroyed on the event task's next tick.
void retire(MmiPage* page) {
  // Both links are cut so neither side points at the other after the page is freed.
  MmiScreen* s = page ? page->screen : nullptr;
  if (!s) return;
  page->screen = nullptr;
  s->page = nullptr;
  // A screen whose window was never made has nothing to wait for and goes at once.
  if (!s->window) {
    destroyScreen(s);
    return;
  }
  widgetHide(s->window);
  // The next tick reaches pageHandleEvent with a page-less screen and destroys it.
  ticksStartEvery(s->window, kTickCycleMs);
}

int answer(MmiPage* page, int32_t reason, intptr_t a = 0, intptr_t b = 0) {
  if (!page || !page->callback) return 0;
  // a goes in data[0] and b in data[1]; choose passes the cursor as b, which is where menuAnswer
  // reads it.
  const intptr_t data[3] = {a, b, 0};
  return page->callback(page, reason, data);
}

int pageHandleEvent(EventListener* self, const UiEvent* event) {
  MmiScreen* s = screenOf(self);
  // Ticks exist only for retired screens, and the first one destroys the screen.
  if (event->kind == kEventTick) {
    if (s && !s->page) {
      destroyScreen(s);
      return 1;
    }
    return 0;
  }
  if (event->kind != kEventKey) return containerHandleEvent(self, event);
  // Only presses reach a page, and only while the screen still has its page.
  if (!s || !s->page || event->p[1] != kKeyPressed) return 0;
  MmiPage* page = s->page;
  const intptr_t key = event->p[0];
  if (key == kKeyBack || isExitKey(key)) {
    answer(page, kMmiReasonCancel);
    return 1;
  }
  if (key == kKeyOk) {
    if (s->kind == kMmiPageEnquiry) {
      // The typed text is copied into the cell's answer and passed as UTF-8 in data[0]; the UTF-8
      // is freed once the callback returns, so the callback must use or copy it at once, and
      // nothing after the callback touches the page, which it may have freed.
      MmiCell* cell = page->rows > 0 ? page->cells[0] : nullptr;
      if (!cell) return 1;
      mmiTextFree(cell->answer);
      const char16_t* typed = inputText(static_cast<Inputbox*>(s->focus));
      cell->answer = static_cast<char16_t*>(pool_alloc(POOL, (wstr_length(typed) + 1) * int32_t(sizeof(char16_t))));
      if (cell->answer) wstr_copy(cell->answer, typed ? typed : u"");
      char* utf8 = wstr_toUtf8(cell->answer);
      answer(page, kMmiReasonOk, reinterpret_cast<intptr_t>(utf8));
      wstr_freeUtf8(utf8);
      return 1;
    }
    if (page->rows > 0) return 0;  // the menu chooses
    return answer(page, kMmiReasonOk);
  }
  return answer(page, kMmiReasonKey, key);
}

void choose(ScrollableMenu*, int32_t cursor, void* userData) {
  auto* s = static_cast<MmiScreen*>(userData);
  MmiPage* page = s ? s->page : nullptr;
  if (!page || cursor < 0 || cursor >= page->rows) return;
  // Only the chosen cell keeps the kMmiCellChosen bit; all others lose it.
  for (int32_t i = 0; i < page->rows; i++)
    if (MmiCell* cell = page->cells[i])
      cell->kind = i == cursor ? cell->kind | kMmiCellChosen : cell->kind & ~kMmiCellChosen;
  answer(page, kMmiReasonChoose, 0, cursor);
}

Label* textLabel(MmiScreen* s, const char16_t* text) {
  // The label shows a kept copy, not the page's text.
  Label* label = labelNew(keep(s, text));
  if (!label) return nullptr;
  labelSetAlignment(label, kAlignCentre, kAlignCentre);
  labelSetBackground(label, themeColour(0, 1));
  widgetResize(label, textWidth(label->text, themeFont(kFontNormal)), kLabelHeight);
  return label;
}

WindowTitle* pageTitle(const char16_t* text, int32_t width, int32_t height) {
  WindowTitle* title = titleNew(0);
  if (!title) return nullptr;
  titleSetText(title, text);
  widgetResize(title, width, height);
  return title;
}

// The screen is linked into g_screens and the page before the window is checked, so a failed
// window is still reachable: buildPage's mmiPageFree retires it, and with no window it is
// destroyed at once.
MmiScreen* newScreen(MmiPage* page, int32_t kind, int32_t width, int32_t height) {
  MmiScreen* s = poolNew<MmiScreen>();
  if (!s) return nullptr;
  s->kind = kind;
  s->page = page;
  AppWindowRecord record{width, height, 0};
  s->window = appWindowNew(&record);
  s->next = g_screens;
  g_screens = s;
  page->screen = s;
  return s->window ? s : nullptr;
}

void finishWindow(MmiScreen* s) {
  if (s->focus) containerSetFocusChild(s->window, s->focus);
  // The handler goes in last, once every part of the screen exists.
  s->window->handleEvent = pageHandleEvent;
}

RowLayout* addRow(TableLayout* layout, Widget* w) {
  RowLayout* row = layoutAddRow(layout, kLayoutCentre, kLayoutTopOut);
  if (w) rowAddCell(row, w, kLayoutCentre, kLayoutTopOut);
  return row;
}

bool buildMenuWindow(MmiPage* page) {
  MmiScreen* s = newScreen(page, kMmiPageMenu, kPageWidth, kPageHeight);
  if (!s) return false;
  const Font* font = themeFont(kFontNormal);
  // Starting from the title width makes the entries at least as wide as the title.
  int32_t itemWidth = textWidth(page->title, font);
  std::vector<MenuEntry> entries(size_t(page->rows));
  int32_t cursor = -1;
  for (int32_t i = 0; i < page->rows; i++) {
    const MmiCell* cell = page->cells[i];
    const char16_t* text = cell ? cell->text : nullptr;
    itemWidth = std::max(itemWidth, textWidth(text, font));
    entries[size_t(i)].value = i;
    entries[size_t(i)].caption = keep(s, text);
    // The first cell marked chosen sets the cursor; with none it opens on row 0.
    if (cursor < 0 && cell && (cell->kind & kMmiCellChosen)) cursor = i;
  }
  if (page->rows > 0) {
    ScrollableMenuRecord r;
    r.count = page->rows;
    r.width = itemWidth + kMenuExtraWidth;
    r.entryHeight = kMenuEntryHeight;
    r.entries = entries.data();
    r.activated = choose;
    r.userData = s;
    r.cursor = std::max(cursor, 0);
    r.visibleRows = kMenuRows;
    // Any widget failure returns false, and buildPage then frees the page and its screen.
    if (!(s->focus = smenuNew(&r))) return false;
  }
  if (page->title && !(s->title = pageTitle(page->title, kMenuTitleWidth, kMenuTitleHeight))) return false;
  if (page->subtitle && !(s->subtitle = textLabel(s, page->subtitle))) return false;
  if (page->bottom && !(s->bottom = textLabel(s, page->bottom))) return false;

  const MmiMenuMargins margins = mmiMenuMargins(page->rows, page->bottom != nullptr);
  TableLayout* layout = layoutCreate(s->window);
  RowLayout* above = nullptr;
  if (s->title) above = addRow(layout, s->title);
  if (s->subtitle) above = addRow(layout, s->subtitle);
  // Without a title or subtitle an empty row still carries the margin above the menu.
  if (!above) above = addRow(layout, nullptr);
  above->margin = margins.aboveMenu;
  addRow(layout, s->focus)->margin = margins.menuRow;
  if (s->bottom) addRow(layout, s->bottom)->margin = 0;
  layoutApply(layout, s->window, kLayoutCentre, kLayoutStart);
  finishWindow(s);
  return true;
}

bool buildEnquiryWindow(MmiPage* page) {
  const MmiCell* cell = page->rows > 0 ? page->cells[0] : nullptr;
  if (!cell) return false;
  const Font* font = themeFont(kFontNormal);
  // A maxLength of 8 starts the width at 160; each text widens it to its width plus 60, a title to
  // its width plus 72, and the result is capped at 592.
  int32_t width = cell->maxLength * kEnquiryCharWidth;
  for (const char16_t* text : {page->title, page->subtitle, page->bottom})
    if (text) width = std::max(width, textWidth(text, font) + kEnquiryTextExtra);
  // A title keeps an icon cell free at each end: its text needs that room besides.
  if (page->title) width = std::max(width, textWidth(page->title, font) + kTitleTextRoom);
  width = std::min(width, kPageWidth);
  // A title with no subtitle or bottom text gives 84 + 8 + 8 = 100.
  const int32_t height = (page->title ? 84 : 48) + (page->subtitle ? 40 : 8) + (page->bottom ? 40 : 8);
  MmiScreen* s = newScreen(page, kMmiPageEnquiry, width, height);
  if (!s) return false;
  InputboxRecord r;
  // Digit mode wins over hex; mmiEnquiryPage always sets the digit bit.
  r.mode = (cell->kind & kMmiInputDigits) ? kInputDigits : (cell->kind & kMmiInputHex) ? kInputHex : kInputAny;
  r.maxLength = cell->maxLength;
  r.mask = (cell->kind & kMmiInputBlind) ? u'*' : 0;
  if (!(s->focus = inputboxNew(&r))) return false;
  widgetResize(s->focus, width, kEnquiryBoxHeight);
  if (page->title && !(s->title = pageTitle(page->title, width, kEnquiryTitleHeight))) return false;
  if (page->subtitle && !(s->subtitle = textLabel(s, page->subtitle))) return false;
  if (page->bottom && !(s->bottom = textLabel(s, page->bottom))) return false;
  TableLayout* layout = layoutCreate(s->window);
  for (Widget* w :
       {static_cast<Widget*>(s->title), static_cast<Widget*>(s->subtitle), s->focus, static_cast<Widget*>(s->bottom)})
    if (w) addRow(layout, w);
  layoutApply(layout, s->window, kLayoutCentre, kLayoutStart);
  finishWindow(s);
  return true;
}

// Builds under the toolkit lock; a failed build frees the whole page, which retires and destroys
// its screen.
MmiPage* buildPage(MmiPage* page, bool (*build)(MmiPage*)) {
  GuiLockGuard lock;
  if (!build(page)) {
    mmiPageFree(page);
    return nullptr;
  }
  return page;
}

}  // namespace

// Converts Latin-1 to UTF-16, stopping at the first zero byte: "AB\0C" with length 4 gives a
// 2-character text.
char16_t* mmiTextNew(const uint8_t* bytes, int32_t length) {
  if (length < 0 || (!bytes && length > 0)) return nullptr;
  const uint8_t* nul = std::find(bytes, bytes + length, 0);
  length = int32_t(nul - bytes);
  auto* text = static_cast<char16_t*>(pool_alloc(POOL, (length + 1) * int32_t(sizeof(char16_t))));
  if (text) wstr_fromLatin1N(reinterpret_cast<const char*>(bytes), length, text);
  return text;
}

void mmiTextFree(char16_t* text) {
  // The size is recomputed from the current length; mmiTextNew cuts at the first zero byte, so
  // that length equals the allocated one as long as the text is not edited.
  if (text) pool_free(POOL, text, (wstr_length(text) + 1) * int32_t(sizeof(char16_t)));
}

// Takes ownership of text and frees it on failure; a maxLength outside 1..kMmiMaxLength becomes
// kMmiMaxLength.
MmiCell* mmiCellNew(int32_t kind, char16_t* text, int32_t maxLength) {
  MmiCell* cell = poolNew<MmiCell>();
  if (!cell) {
    mmiTextFree(text);
    return nullptr;
  }
  cell->kind = kind;
  cell->text = text;
  cell->maxLength = maxLength >= 1 && maxLength <= kMmiMaxLength ? maxLength : kMmiMaxLength;
  return cell;
}

MmiCell** mmiCellArrayNew(int32_t count) {
  // Zeroed, so unfilled slots read as null cells; a count of 0 or less gives null.
  if (count <= 0) return nullptr;
  return static_cast<MmiCell**>(pool_allocZeroed(POOL, count * int32_t(sizeof(MmiCell*))));
}

namespace {

// A page record holding the cells and texts; null (everything freed) when the pool refuses.
MmiPage* newPage(MmiCell** items, int32_t count, char16_t* title, char16_t* subtitle, char16_t* bottom,
                 MmiAnswer callback) {
  MmiPage* page = poolNew<MmiPage>();
  if (page) {
    page->rows = items ? std::max(count, 0) : 0;
    page->cells = items;
    page->callback = callback;
  }
  // Also fails when count > 0 but the array is null, that is when the array allocation failed
  // earlier; every passed-in cell and text is freed then.
  if (!page || (count > 0 && !items)) {
    for (int32_t i = 0; items && i < count; i++) {
      if (items[i]) mmiTextFree(items[i]->text);
      poolDelete(items[i]);
    }
    if (items) pool_free(POOL, items, count * int32_t(sizeof(MmiCell*)));
    if (page) page->cells = nullptr, page->rows = 0;
    mmiTextFree(title), mmiTextFree(subtitle), mmiTextFree(bottom);
    poolDelete(page);
    return nullptr;
  }
  page->title = title;
  page->subtitle = subtitle;
  page->bottom = bottom;
  return page;
}

}  // namespace

MmiPage* mmiMenuPage(MmiCell** items, int32_t count, char16_t* title, char16_t* subtitle, char16_t* bottom,
                     MmiAnswer callback) {
  MmiPage* page = newPage(items, count, title, subtitle, bottom, callback);
  return page ? buildPage(page, buildMenuWindow) : nullptr;
}

MmiPage* mmiEnquiryPage(char16_t* text, int32_t answerLength, bool blind, MmiAnswer callback) {
  // One input cell taking digits, masked when blind; the enquiry text becomes the page title.
  MmiCell** cells = mmiCellArrayNew(1);
  MmiCell* cell =
      cells ? mmiCellNew(kMmiCellInput + kMmiInputDigits + (blind ? kMmiInputBlind : 0), nullptr, answerLength)
            : nullptr;
  if (!cell) {
    if (cells) pool_free(POOL, cells, int32_t(sizeof(MmiCell*)));
    mmiTextFree(text);
    return nullptr;
  }
  cells[0] = cell;
  MmiPage* page = newPage(cells, 1, text, nullptr, nullptr, callback);
  return page ? buildPage(page, buildEnquiryWindow) : nullptr;
}

void mmiPageOpen(MmiPage* page) {
  GuiLockGuard lock;
  // A page replaced before it was answered would be lost with its cells: it goes now.
  if (MmiPage* replaced = g_current; replaced && replaced != page) mmiPageFree(replaced);
  mmiPageClose();
  // A page with no screen is not opened.
  if (!page || !page->screen) return;
  g_current = page;
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(page->screen->window);
  // The window goes to the event task in the event payload; it shows the page from there.
  eventPost(nullptr, kEventOpenCiPage, &payload);
}

void mmiPageClose() {
  GuiLockGuard lock;
  MmiPage* page = g_current;
  g_current = nullptr;
  retire(page);
}

// The page is retired under the toolkit lock; the cells and texts are freed after it is released.
void mmiPageFree(MmiPage* page) {
  if (!page) return;
  {
    GuiLockGuard lock;
    if (page == g_current) g_current = nullptr;
    retire(page);
  }
  // Frees rows * columns cells, skipping null slots, then the array of the same size.
  for (int32_t i = 0; page->cells && i < page->rows * page->columns; i++) {
    if (MmiCell* cell = page->cells[i]) {
      mmiTextFree(cell->text);
      mmiTextFree(cell->answer);
      poolDelete(cell);
    }
  }
  if (page->cells) pool_free(POOL, page->cells, page->rows * page->columns * int32_t(sizeof(MmiCell*)));
  mmiTextFree(page->title);
  mmiTextFree(page->subtitle);
  mmiTextFree(page->bottom);
  poolDelete(page);
}

bool mmiPageIsCurrent() {
  GuiLockGuard lock;
  return g_current != nullptr;
}

MmiPage* mmiCurrentPage() {
  GuiLockGuard lock;
  return g_current;
}

// 0 or null once the page is retired, since retire cuts page->screen.
int32_t mmiPageKind(const MmiPage* page) { return page && page->screen ? page->screen->kind : 0; }

ApplicationWindow* mmiPageWindow(const MmiPage* page) { return page && page->screen ? page->screen->window : nullptr; }

Widget* mmiPageFocus(const MmiPage* page) { return page && page->screen ? page->screen->focus : nullptr; }

MmiMenuMargins mmiMenuMargins(int32_t items, bool hasBottom) {
  // Up to 10 items the margins grow as the menu shrinks: 4 items with a bottom text give m = 4, so
  // 40 above the menu and 72 on the menu row; 12 items give m = 1, so 10 and 18.
  const int32_t m = items > kMenuRows ? 1 : (kMenuRows - items) / 2 + 1;
  return {m * 10, hasBottom ? m * 18 : 0};
}

// Counts screens retired but still waiting for their destroying tick.
int32_t mmiRetiredWindows() {
  GuiLockGuard lock;
  int32_t n = 0;
  for (MmiScreen* s = g_screens; s; s = s->next) n += s->page == nullptr;
  return n;
}

// Destroys retired screens now instead of waiting for their tick; the next pointer is read first
// because destroyScreen frees s.
void mmiDestroyRetired() {
  GuiLockGuard lock;
  for (MmiScreen* s = g_screens; s;) {
    MmiScreen* next = s->next;
    if (!s->page) destroyScreen(s);
    s = next;
  }
}
