/*
 * Runs the channel entry bar, which has two modes. In mode 0, digit keys build a channel number
 * shown as digit images; in mode 1, multi-tap keys build a name search with a scrolling list of
 * matches. digitBarHandleEvent sends each key press to numberKey or searchKey. A repeating tick
 * started on each key ends the entry when the user pauses, through finishNumber or finishSearch.
 * Channel lookups and selection go through the single g_channels object. Without it, numbers are
 * reported as missing and searches find nothing. DigitBarLook draws the mode in use, and on a
 * digit update it draws only the newest digit.
 */
#include "gui/windows/digit_bar.h"

#include <algorithm>

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/widgets/mobile_keyboard.h"
#include "gui/windows/partial_update.h"
#include "gui/windows/windows_text.h"

namespace {

// Shared by every bar; null until digitBarSetChannels is called.
DigitBarChannels* g_channels = nullptr;

constexpr int32_t kSearchWidth = 400;

void update(DigitBar* bar, int32_t code, intptr_t arg = 0) { partialUpdate(bar, code, arg); }

// Resets the state of both modes and stops the timer. The finished flag is left to the callers.
void clear(DigitBar* bar) {
  ticksStop(bar);
  widgetHide(bar);
  bar->digits.clear();
  bar->number = 0;
  bar->search.clear();
  bar->results.clear();
  bar->resultCursor = bar->firstResult = 0;
}

// The entry ends: the channel with the number is selected, or the user is told there is none.
void finishNumber(DigitBar* bar) {
  // The number is copied first, because clear resets it to 0.
  const int32_t number = bar->number;
  bar->finished = 1;
  clear(bar);
  // When selection fails, or no channel source is set, kEventNoSuchChannel is posted and the shown
  // number is restored.
  if (g_channels && g_channels->selectNumber(number)) return;
  eventPost(nullptr, kEventNoSuchChannel, nullptr);
  if (g_channels) g_channels->restoreCurrentNumber();
}

void finishSearch(DigitBar* bar) {
  // An empty result list selects nothing.
  const bool any = bar->resultCursor < int32_t(bar->results.size());
  const uint32_t id = any ? bar->results[size_t(bar->resultCursor)].id : 0;
  bar->finished = 1;
  clear(bar);
  if (any && g_channels) g_channels->selectChannel(id);
}

int numberKey(DigitBar* bar, intptr_t key) {
  if (key >= '0' && key <= '9') {
    // A leading 0 is no channel number: it is taken and ignored.
    if (key == '0' && bar->digits.empty()) return 1;
    // Digits beyond digitCount are consumed but ignored.
    if (int32_t(bar->digits.size()) >= bar->digitCount) return 1;
    bar->finished = 0;
    bar->digits.push_back(uint8_t(key - '0'));
    // Typing 1 then 2 gives 1 * 10 + 2 = 12.
    bar->number = bar->number * 10 + int32_t(key - '0');
    ticksStartEvery(bar, kDigitBarNumberMs);
    Rect r = digitBarNumberRect(bar);
    // The bar returns to the number size, which matters if it was last sized for a search.
    widgetSetBounds(bar, kDigitBarX, kDigitBarY, r.width, r.height);
    // When widgetShow returns 0, only a kChangeDigit update carrying the new digit is sent.
    if (!widgetShow(bar)) update(bar, kChangeDigit, key - '0');
    // The fallback of 1000 matches the default channelLimit.
    const int32_t limit = g_channels ? g_channels->channelLimit() : 1000;
    std::string prefix;
    for (uint8_t d : bar->digits) prefix += char('0' + d);
    const std::vector<int32_t> found = g_channels ? g_channels->numbersBeginningWith(prefix) : std::vector<int32_t>{};
    // The entry is settled when no channel starts with these digits, or when the only one is
    // exactly this number. With channels 12 and 120, typing 1, 2 waits for a third digit; with
    // channel 5 alone, typing 5 finishes at once.
    const bool settled = found.empty() || (found.size() == 1 && found[0] == bar->number);
    // The entry also ends at the limit or when every place is filled. With a limit of 1000, typing
    // 1, 0, 0, 0 ends it.
    if (bar->number >= limit || settled || int32_t(bar->digits.size()) == bar->digitCount) finishNumber(bar);
    return 1;
  }
  // With no entry in progress, other keys are left for other handlers.
  if (bar->digits.empty()) return 0;
  if (key == kKeyOk) {
    finishNumber(bar);
    return 1;
  }
  // Any other key cancels the entry. Exit keys are consumed; the rest pass on.
  clear(bar);
  return isExitKey(key) ? 1 : 0;
}

void searchAgain(DigitBar* bar) {
  bar->results = g_channels && !bar->search.empty() ? g_channels->namesContaining(bar->search)
                                                    : std::vector<DigitBarChannels::Found>{};
  bar->resultCursor = bar->firstResult = 0;
  if (bar->search.empty()) {
    clear(bar);
    return;
  }
  const int32_t rows = std::min<int32_t>(kDigitBarResultRows, int32_t(bar->results.size()));
  // One row holds the text and the rows below hold the results. Two results give three rows.
  widgetSetBounds(bar, kDigitBarX, kDigitBarY, kSearchWidth, (rows + 1) * kDigitBarRowHeight);
  ticksStartEvery(bar, kDigitBarSearchMs);
  if (!widgetShow(bar)) widgetRedraw(bar);
}

void moveCursor(DigitBar* bar, int32_t by) {
  const int32_t n = int32_t(bar->results.size());
  if (n == 0) return;
  // The cursor stops at the ends of the list, and the view scrolls just enough to keep it in
  // sight.
  bar->resultCursor = std::clamp(bar->resultCursor + by, 0, n - 1);
  if (bar->resultCursor < bar->firstResult) bar->firstResult = bar->resultCursor;
  if (bar->resultCursor >= bar->firstResult + kDigitBarResultRows)
    bar->firstResult = bar->resultCursor - kDigitBarResultRows + 1;
  widgetRedraw(bar);
}

// Moves the view and the cursor a page on (by -1 or 1 pages), the view stopping at the ends of the list.
void movePage(DigitBar* bar, int32_t pages) {
  const int32_t n = int32_t(bar->results.size());
  if (n == 0) return;
  // With 12 results and 5 rows shown, lastFirst is 7. Paging on from first 0 with cursor 0 gives
  // first 5, cursor 5. Paging again gives first clamp(10, 0, 7) = 7 and cursor clamp(10, 7, 11) =
  // 10.
  const int32_t lastFirst = std::max(0, n - kDigitBarResultRows);
  bar->firstResult = std::clamp(bar->firstResult + pages * kDigitBarResultRows, 0, lastFirst);
  bar->resultCursor = std::clamp(bar->resultCursor + pages * kDigitBarResultRows, bar->firstResult,
                                 std::min(n, bar->firstResult + kDigitBarResultRows) - 1);
  widgetRedraw(bar);
}

int searchKey(DigitBar* bar, intptr_t key, int64_t time) {
  // Every mobile keyboard key except Colour2 edits the text. A replace (the next character of a
  // multi-tap) is allowed only when there is a last character to replace.
  if (mobileHasKey(bar->keyboard, int32_t(key)) && key != kKeyColour2) {
    const bool canReplace = !bar->search.empty();
    TapAction action = mobileTap(bar->keyboard, int32_t(key), time, kInputAny, canReplace);
    // At kDigitBarSearchChars an insert is dropped, and the keyboard forgets its pending tap.
    if (action.kind == TapAction::kInsert && int32_t(bar->search.size()) < kDigitBarSearchChars)
      bar->search.push_back(action.character);
    else if (action.kind == TapAction::kReplace && canReplace)
      bar->search.back() = action.character;
    else if (action.kind == TapAction::kInsert)
      mobileForget(bar->keyboard);
    searchAgain(bar);
    return 1;
  }
  // With no search text, the other keys are left for other handlers.
  if (bar->search.empty()) return 0;
  // Any handled key restarts the timeout.
  ticksStartEvery(bar, kDigitBarSearchMs);
  switch (key) {
    case kKeyUp:
    case kRemoteUp:
      moveCursor(bar, -1);
      return 1;
    case kKeyDown:
    case kRemoteDown:
      moveCursor(bar, 1);
      return 1;
    case kKeyLeft:
    case kKeyPageUp:
    case kRemoteLeft:
      movePage(bar, -1);
      return 1;
    case kKeyRight:
    case kKeyPageDown:
    case kRemoteRight:
      movePage(bar, 1);
      return 1;
    case kKeyColour1:
      // The pending tap is forgotten, so the next press starts a new character. Deleting the last
      // character closes the bar through searchAgain.
      mobileForget(bar->keyboard);
      bar->search.pop_back();
      searchAgain(bar);
      return 1;
    case kKeyOk:
      finishSearch(bar);
      return 1;
    default:
      clear(bar);
      return isExitKey(key) ? 1 : 0;
  }
}

}  // namespace

void digitBarSetChannels(DigitBarChannels* channels) { g_channels = channels; }
DigitBarChannels* digitBarChannels() { return g_channels; }

int DigitBar::classInit(Object* self, void* argument) {
  HandleEvent handler = digitBarHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* bar = static_cast<DigitBar*>(self);
  // The argument points to the digit count; without one the count is 5. Only 1 to 9 are accepted.
  bar->digitCount = argument ? *static_cast<int32_t*>(argument) : 5;
  if (bar->digitCount <= 0 || bar->digitCount > 9) return 0;
  bar->limit = 1;
  // limit is 10 to the power of digitCount, so 3 digits give 1000.
  for (int32_t i = 0; i < bar->digitCount; i++) bar->limit *= 10;
  if (!(bar->keyboard = mobileKeyboardNew())) return 0;
  widgetSetLook(bar, lookInstance<DigitBarLook>());
  const Rect r = digitBarNumberRect(bar);
  widgetSetBounds(bar, kDigitBarX, kDigitBarY, r.width, r.height);
  containerAttach(desktopGet(), bar);
  return 1;
}

void DigitBar::classDestroy(Object* self) {
  auto* bar = static_cast<DigitBar*>(self);
  ticksStop(bar);
  // Stopping the timer first means no tick reaches the bar after its keyboard is gone.
  object_delete(bar->keyboard);
  bar->keyboard = nullptr;
}

std::string DigitBar::shownText() const {
  if (mode == 1) return windowsUtf8(search.c_str());
  std::string text;
  for (uint8_t d : digits) text += char('0' + d);
  return text;
}

// The address of the local count is valid for the whole create call, and classInit reads the count
// during that call.
DigitBar* digitBarNew(int32_t digitCount) { return object_create<DigitBar>(&digitCount); }

int digitBarHandleEvent(EventListener* self, const UiEvent* event) {
  auto* bar = static_cast<DigitBar*>(self);
  // A tick ends whatever entry is in progress. With no entry it stops a stray timer. The tick is
  // always consumed.
  if (event->kind == kEventTick) {
    if (bar->mode == 1)
      finishSearch(bar);
    else if (!bar->digits.empty())
      finishNumber(bar);
    else
      ticksStop(bar);
    return 1;
  }
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  return bar->mode == 1 ? searchKey(bar, event->p[0], event->time) : numberKey(bar, event->p[0]);
}

void digitBarSetMode(DigitBar* bar, int32_t mode) {
  if (!bar) return;
  clear(bar);
  // Any mode other than 1 becomes 0. Switching modes discards the current entry and any pending
  // tap.
  bar->mode = mode == 1 ? 1 : 0;
  mobileForget(bar->keyboard);
}

Rect digitBarNumberRect(const DigitBar* bar) {
  Image* const* images = themeDigitImages();
  // Image 11 is the left end, 10 the right end, and the digits' own images start at 0.
  const Image* left = images ? images[11] : nullptr;
  const Image* right = images ? images[10] : nullptr;
  const Image* digit = images ? images[0] : nullptr;
  const int32_t n = bar ? bar->digitCount : 5;
  // Without the images the size is fixed: 5 digits give 24 + 100 = 124 by 40.
  if (!left || !right || !digit) return {kDigitBarX, kDigitBarY, 24 + 20 * n, 40};
  return {kDigitBarX, kDigitBarY, left->width + n * digit->width + right->width,
          std::max({left->height, right->height, digit->height})};
}

// --- the look ---

namespace {

// onlyDigit < 0 draws the whole bar. Otherwise only the digit at that index is drawn over what is
// already there.
void drawNumberEntry(DigitBar* bar, GraphicsContext* gc, int32_t onlyDigit) {
  const Rect r = widgetRect(bar);
  Image* const* images = themeDigitImages();
  const Image* left = images ? images[11] : nullptr;
  const Image* right = images ? images[10] : nullptr;
  // Without the digit images, the number is drawn as plain text on a filled box.
  if (!left || !right || !images[0]) {
    gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(2, 1));
    GcFontScope font(gc, themeFont(kFontNormal));
    drawUtf8Text(gc, bar->shownText().c_str(), Rect{r.x + 12, r.y, r.width - 24, r.height}, kAlignStart, kAlignCentre,
                 themeColour(2, 0));
    return;
  }
  int32_t x = r.x + left->width;
  if (onlyDigit < 0) {
    // Empty places show the plain piece behind the digits: the first column of a digit's picture
    // (its panel and rims, left of the figure) drawn across them, so the bar is one panel in every skin.
    gc_drawImage(gc, left, r.x, r.y);
    gc_drawImageScaled(gc, images[0], x, r.y, r.width - left->width - right->width, r.height, 0, 0, 1,
                       images[0]->height);
    gc_drawImage(gc, right, r.x + r.width - right->width, r.y);
  }
  for (size_t i = 0; i < bar->digits.size(); i++) {
    // The digit's value picks its image, and each place advances by the width of image 0.
    const Image* d = images[bar->digits[i]];
    if (d && (onlyDigit < 0 || size_t(onlyDigit) == i)) gc_drawImage(gc, d, x, r.y);
    x += images[0]->width;
  }
}

void drawSearch(DigitBar* bar, GraphicsContext* gc) {
  const Rect r = widgetRect(bar);
  GcFontScope font(gc, themeFont(kFontNormal));
  gc_fillRect(gc, r.x, r.y, r.width, kDigitBarRowHeight, themeColour(2, 1));
  // The text stops 40 pixels short of the right edge, leaving room for the scroll arrows.
  drawText(gc, bar->search.c_str(), Rect{r.x + 8, r.y, r.width - 48, kDigitBarRowHeight}, kAlignStart, kAlignCentre,
           themeColour(2, 0));
  const int32_t n = int32_t(bar->results.size());
  for (int32_t row = 0; row < kDigitBarResultRows && bar->firstResult + row < n; row++) {
    const int32_t i = bar->firstResult + row;
    const bool atCursor = i == bar->resultCursor;
    const Rect cell{r.x, r.y + (row + 1) * kDigitBarRowHeight, r.width, kDigitBarRowHeight};
    // The cursor row gets the highlight colours. Other rows alternate by list index, so the
    // shading stays with each entry while scrolling.
    gc_fillRect(gc, cell.x, cell.y, cell.width, cell.height, themeColour(6, atCursor ? 4 : (i % 2 ? 2 : 1)));
    drawText(gc, bar->results[size_t(i)].name.c_str(), Rect{cell.x + 8, cell.y, cell.width - 16, cell.height},
             kAlignStart, kAlignCentre, themeColour(6, atCursor ? 3 : 0));
  }
  const Rect arrows{r.x, r.y, r.width - 4, kDigitBarRowHeight};
  // The up arrow sits 20 pixels left of the down arrow, and each shows only when there are entries
  // beyond that end.
  if (bar->firstResult > 0)
    if (const Image* up = themeIcon(4))
      drawImageAligned(gc, up, Rect{arrows.x, arrows.y, arrows.width - 20, arrows.height}, kAlignEnd, kAlignCentre);
  if (bar->firstResult + kDigitBarResultRows < n)
    if (const Image* down = themeIcon(5)) drawImageAligned(gc, down, arrows, kAlignEnd, kAlignCentre);
}

}  // namespace

int DigitBarLook::draw(Widget* w, GraphicsContext* gc) {
  auto* bar = object_as<DigitBar>(w);
  if (!bar) return 0;
  if (bar->mode == 1)
    drawSearch(bar, gc);
  else
    drawNumberEntry(bar, gc, -1);
  return 1;
}

int DigitBarLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* bar = object_as<DigitBar>(w);
  if (!bar || !change) return 0;
  // In number mode a digit change redraws only the newest digit. Everything else is a full
  // repaint.
  if (change->code == kChangeDigit && bar->mode == 0 && !bar->digits.empty()) {
    drawNumberEntry(bar, gc, int32_t(bar->digits.size()) - 1);
    return 1;
  }
  return repaint(w, gc);
}
