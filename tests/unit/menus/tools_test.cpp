// The calculator of the tools menu: key sequences and what the display shows.
#include <gtest/gtest.h>

#include "app/menus/calculator.h"
#include "app/menus/calendar.h"
#include "gui/core/keys.h"
#include "runtime/text/utf8.h"

namespace {

TEST(Calculator, KeySequences) {
  constexpr intptr_t kPlus = kKeyColour1, kMinus = kKeyColour2, kTimes = kKeyColour3, kDivide = kKeyColour4;
  struct Case {
    const char* name;
    std::vector<intptr_t> keys;
    const char* shown;
  } cases[] = {
      {"digits", {'1', '2', '0'}, "120"},
      {"leading zero", {'0', '0', '7'}, "7"},
      {"sum", {'1', '2', kPlus, '3', kKeyOk}, "15"},
      {"left to right", {'2', kPlus, '3', kTimes, '4', kKeyOk}, "20"},
      {"division", {'7', kDivide, '2', kKeyOk}, "3.5"},
      {"negative", {'3', kMinus, '5', kKeyOk}, "-2"},
      {"second operation replaces the first", {'8', kPlus, kMinus, '3', kKeyOk}, "5"},
      {"back takes a digit", {'1', '2', '3', kKeyBack}, "12"},
      {"back to nothing", {'5', kKeyBack}, "0"},
      {"division by zero", {'5', kDivide, '0', kKeyOk}, "E"},
      {"an error ignores operations", {'5', kDivide, '0', kKeyOk, kPlus, kKeyOk}, "E"},
      {"a digit after an error starts again", {'5', kDivide, '0', kKeyOk, '4'}, "4"},
      {"out of range", {'9', '9', '9', '9', '9', '9', '9', kTimes, '9', '9', '9', '9', '9', '9', '9', kKeyOk}, "E"},
      {"at most twelve digits", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3'}, "123456789012"},
      {"result goes on", {'2', kPlus, '2', kKeyOk, kTimes, '3', kKeyOk}, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalculatorState s;
    for (intptr_t key : c.keys) calculatorKey(s, key);
    EXPECT_EQ(wstr_toUtf8String(s.shown.c_str()), c.shown);
  }
}

}  // namespace

namespace {

TEST(Calendar, MonthGrids) {
  struct Case {
    int32_t year, month;
    int32_t firstCell, days;
  } cases[] = {
      {2026, 12, 1, 31},                    // starts on a Tuesday
      {2024, 2, 3, 29},                     // a leap year
      {2023, 2, 2, 28},  {2000, 2, 1, 29},  // divisible by 400
      {2026, 6, 0, 30},                     // starts on a Monday
      {2021, 8, 6, 31},                     // starts on a Sunday: six weeks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    const std::array<int32_t, 42> grid = calendarGrid(c.year, c.month);
    int32_t first = -1, days = 0;
    for (int32_t i = 0; i < 42; i++)
      if (grid[size_t(i)]) {
        if (first < 0) first = i;
        EXPECT_EQ(grid[size_t(i)], i - first + 1);
        days++;
      }
    EXPECT_EQ(first, c.firstCell);
    EXPECT_EQ(days, c.days);
  }
  EXPECT_EQ(calendarGrid(2026, 13), (std::array<int32_t, 42>{}));
}

}  // namespace
