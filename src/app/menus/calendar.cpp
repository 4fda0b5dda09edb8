/*
 * A month calendar application. calendarGrid lays a month's days into 42 Monday-first cells using
 * modified Julian day numbers, calendarMove steps a year*12+month index, and show rewrites the
 * cell texts, today's highlight and the title from the current year and month. classInit builds
 * the title, the seven weekday headers and the 6x7 grid once, takes today from the configured
 * local time, then shows the month; later moves only change texts and backgrounds.
 */
#include "app/menus/calendar.h"

#include "app/menus/menu_window.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/widgets/label.h"
#include "gui/windows/window_title.h"
#include "runtime/text/utf8.h"
#include "runtime/time/mjd.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kCellWidth = 64, kCellHeight = 40;
// Years outside this span give an empty grid, and calendarMove never steps into them.
constexpr int32_t kFirstYear = 1901, kLastYear = 2099;  // the span of the day numbers
constexpr uint32_t kTodayColour = 0xFF2E6FD0;

// The digits are built from the last one forward, so 2026 grows as 6, 26, 026, 2026. The do-while
// still writes one digit for 0.
std::u16string numberText(int32_t n) {
  std::u16string text;
  do {
    text.insert(text.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return text;
}

void show(CalendarApplication* c) {
  const std::array<int32_t, 42> grid = calendarGrid(c->year, c->month);
  for (size_t i = 0; i < grid.size(); i++) {
    // texts holds each cell's string, which shownText reads back; cells outside the month get an
    // empty string.
    c->texts[i] = grid[i] ? numberText(grid[i]) : std::u16string();
    labelSetText(c->cells[i], c->texts[i].c_str());
    const bool today = c->year == c->todayYear && c->month == c->todayMonth && grid[i] == c->todayDay;
    // Every other cell takes the Monday header's background, so the highlight is cleared when the
    // view moves off today's month.
    labelSetBackground(c->cells[i], today ? kTodayColour : c->weekdays[0]->background);
  }
  // Month names are consecutive string ids, so month 1 gives STR_MONTH_JAN.
  c->titleText = std::u16string(resString(STR_MONTH_JAN - 1 + c->month)) + u" " + numberText(c->year);
  titleSetText(c->title, c->titleText.c_str());
  widgetRedraw(c);
}

int calendarKeys(EventListener* self, const UiEvent* event) {
  auto* c = static_cast<CalendarApplication*>(self);
  if (menuWindowCloseKey(self, event)) return 1;
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    const intptr_t key = event->p[0];
    const int32_t steps = isLeftKey(key)      ? -1
                          : isRightKey(key)   ? 1
                          : key == kKeyChDown ? -12
                          : key == kKeyChUp   ? 12
                                              : 0;
    if (steps) {
      calendarMove(c, steps);
      return 1;
    }
  }
  return containerHandleEvent(self, event);
}

}  // namespace

std::array<int32_t, 42> calendarGrid(int32_t year, int32_t month) {
  std::array<int32_t, 42> grid{};
  if (month < 1 || month > 12 || year < kFirstYear || year > kLastYear) return grid;
  const int first = date_toMjd(1, month, year);
  const int next = month == 12 ? date_toMjd(1, 1, year + 1) : date_toMjd(1, month + 1, year);
  // Since day number 0 is a Wednesday, (mjd+2)%7 is 0 on a Monday. A month starting on a Sunday
  // gives weekday 6, so day 1 goes into cell 6.
  const int32_t weekday = (first + 2) % 7;  // 0 Monday (day number 0 was a Wednesday)
  // The month's length is the gap between the two first days. A 31-day month starting on a Sunday
  // reaches cell 6+30 = 36, still within the 42 cells.
  for (int32_t day = 1; day <= next - first; day++) grid[size_t(weekday + day - 1)] = day;
  return grid;
}

void calendarMove(CalendarApplication* c, int32_t steps) {
  if (!c) return;
  // Months are counted on a single line. January 2026 with steps -1 gives index 2026*12+0-1 =
  // 24311, which is year 2025, month 24311%12+1 = 12.
  const int32_t index = c->year * 12 + (c->month - 1) + steps;
  // A move that would leave 1901..2099 is ignored, and the shown month stays.
  if (index / 12 < kFirstYear || index / 12 > kLastYear) return;
  c->year = index / 12;
  c->month = index % 12 + 1;
  show(c);
}

int CalendarApplication::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* c = static_cast<CalendarApplication*>(self);
  c->handleEvent = calendarKeys;
  const int64_t now = localNow(configGet().get());
  // The local seconds become a day number: whole days since the Unix epoch, plus kMjdUnixEpoch.
  const Date today = date_fromMjd(int(now / 86400 + kMjdUnixEpoch));
  c->todayYear = c->year = today.year;
  c->todayMonth = c->month = today.month;
  c->todayDay = today.day;
  if (!(c->title = titleNew(STR_TOOLS_CALENDAR))) return 0;
  const Rect content = appContentRect(c);
  widgetResize(c->title, content.width, -1);
  containerAddChild(c, c->title, content.x, content.y);
  // The seven columns are centred in the content. The headers take the first row, and the grid
  // rows follow one cell height below them.
  const int32_t left = content.x + (content.width - 7 * kCellWidth) / 2;
  const int32_t top = content.y + titleHeight(c->title) + 16;
  for (int32_t i = 0; i < 7; i++) {
    if (!(c->weekdays[size_t(i)] = labelNew(resString(STR_WEEKDAY_MONDAY + i)))) return 0;
    labelSetAlignment(c->weekdays[size_t(i)], kAlignCentre, kAlignCentre);
    widgetResize(c->weekdays[size_t(i)], kCellWidth, kCellHeight);
    containerAddChild(c, c->weekdays[size_t(i)], left + i * kCellWidth, top);
  }
  for (int32_t i = 0; i < 42; i++) {
    if (!(c->cells[size_t(i)] = labelNew())) return 0;
    labelSetAlignment(c->cells[size_t(i)], kAlignCentre, kAlignCentre);
    widgetResize(c->cells[size_t(i)], kCellWidth, kCellHeight);
    containerAddChild(c, c->cells[size_t(i)], left + (i % 7) * kCellWidth, top + (i / 7 + 1) * kCellHeight);
  }
  show(c);
  return 1;
}

void CalendarApplication::classDestroy(Object* self) {
  auto* c = static_cast<CalendarApplication*>(self);
  for (Label*& l : c->cells) widgetDestroy(l), l = nullptr;
  for (Label*& l : c->weekdays) widgetDestroy(l), l = nullptr;
  widgetDestroy(c->title);
  c->title = nullptr;
}

// A month starting on a Wednesday reads as the title, then " | . . 1 2 3 4 5", and so on. A " |"
// begins each of the six weeks.
std::string CalendarApplication::shownText() const {
  std::string text = wstr_toUtf8String(titleText.c_str());
  for (size_t i = 0; i < texts.size(); i++) {
    if (i % 7 == 0) text += " |";
    text += " " + (texts[i].empty() ? std::string(".") : wstr_toUtf8String(texts[i].c_str()));
  }
  return text;
}
