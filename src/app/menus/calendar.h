#pragma once
// The calendar of the tools menu: one month as a grid of weeks from Monday, today marked. Left and
// right go a month back and on, CH- and CH+ a year.
#include <array>
#include <cstdint>
#include <string>

#include "gui/windows/app_window.h"

class Label;
class WindowTitle;

// The day in each cell of a month's six weeks from Monday; 0 for the cells outside the month.
std::array<int32_t, 42> calendarGrid(int32_t year, int32_t month);

class CalendarApplication : public ApplicationWindow {
 public:
  ORB_CLASS(CalendarApplication, 170, ApplicationWindow)
  // Opens on the month of the local date.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the title and the days, by week

  WindowTitle* title = nullptr;
  std::array<Label*, 7> weekdays{};
  std::array<Label*, 42> cells{};
  std::array<std::u16string, 42> texts;
  std::u16string titleText;
  int32_t year = 2026, month = 1;
  int32_t todayYear = 0, todayMonth = 0, todayDay = 0;
};

// Shows the month `steps` months after the one shown (negative: before).
void calendarMove(CalendarApplication* calendar, int32_t steps);
