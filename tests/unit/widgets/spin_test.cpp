// Spin controls and groups: what each field type takes, the values groups give and take back, digit
// entry moving along a time, and the frequency that goes round its range.
#include <string>
#include <vector>

#include "graphics/screen/fb.h"
#include "gui/theme/theme.h"
#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"
#include "runtime/time/mjd.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

using Spins = WidgetsTest;

// One field case: its type, the leading words of the value record with the rest zero, and the wrap
// flag. It also gives the value passed to spinSet, the expected result, and the field's word as
// spinValue reads it back. set, when given, replaces the field's setter.
struct FieldCase {
  int32_t type;
  std::vector<int32_t> record;  // words 0..7
  int32_t wrap;
  int32_t value;
  int expected;   // 1 accepted
  int32_t shown;  // the field's word afterwards
  SpinSetFunction set = nullptr;
};

TEST_F(Spins, EveryFieldTypeAcceptsOnlyItsRange) {
  // Traces: an hour tens of 2 over units 5 would make 25, past 23, so the units drop to 3. A tens
  // of 3 would make at least 30 and is refused, leaving 1. A day tens of 4 would exceed 31 and is
  // refused. A day tens of 0 over units 0 gives 00, so the units become 1.
  const FieldCase cases[] = {
      // a number {min, max, value}
      {kSpinNumber, {1, 5, 3}, 0, 5, 1, 5},
      {kSpinNumber, {1, 5, 3}, 0, 6, 0, 3},
      {kSpinNumber, {1, 5, 3}, 0, 0, 0, 3},
      // digits {count, d1..d6}: refused out of 0-9, or round with the wrap flag
      {kSpinDigitFirst, {6, 4}, 0, 9, 1, 9},
      {kSpinDigitFirst, {6, 9}, 0, 10, 0, 9},
      {kSpinDigitFirst, {6, 0}, 0, -1, 0, 0},
      {kSpinDigitFirst, {6, 9}, 1, 10, 1, 0},
      {kSpinDigitLast, {6, 0, 0, 0, 0, 0, 0}, 1, -1, 1, 9},
      {kSpinDigitFirst, {6, 5}, 1, 6, 1, 0, spinDigit60Set},
      {kSpinDigitFirst, {6, 0}, 1, -1, 1, 5, spinDigit60Set},
      {kSpinDigitFirst, {6, 5}, 0, 6, 0, 5, spinDigit60Set},
      {kSpinDigitFirst, {6, 1}, 1, 2, 1, 0, spinDigit2Set},
      {kSpinDigitFirst, {6, 0}, 1, -1, 1, 1, spinDigit2Set},
      // hours {tens, units, ...}: at most 23
      {kSpinHourTens, {1, 3}, 0, 2, 1, 2},
      {kSpinHourTens, {1, 5}, 0, 2, 1, 2},  // the units become 3
      {kSpinHourTens, {1, 5}, 0, 3, 0, 1},
      {kSpinHourTens, {1, 2}, 0, 1, 1, 1},  // the digit already there is taken
      {kSpinHourUnits, {2, 0}, 0, 4, 0, 0},
      {kSpinHourUnits, {2, 0}, 0, 3, 1, 3},
      {kSpinHourUnits, {0, 9}, 1, 10, 0, 9},  // only digits wrap
      // minutes and seconds: tens at most 5
      {kSpinMinuteTens, {0, 0, 5, 0}, 0, 6, 0, 5},
      {kSpinMinuteUnits, {0, 0, 5, 8}, 0, 9, 1, 9},
      {kSpinMinuteUnits, {0, 0, 5, 9}, 0, 10, 0, 9},
      {kSpinSecondTens, {0, 0, 0, 0, 2, 0}, 0, 5, 1, 5},
      {kSpinSecondUnits, {0, 0, 0, 0, 5, 9}, 0, -1, 0, 9},
      // days {tens, units, month, year}: 1-31, the tens checked with the units
      {kSpinDayTens, {1, 5}, 0, 3, 1, 3},  // the units become 1
      {kSpinDayTens, {1, 1}, 0, 3, 1, 3},
      {kSpinDayTens, {1, 0}, 0, 0, 1, 0},  // the units become 1
      {kSpinDayTens, {1, 0}, 0, 4, 0, 1},
      {kSpinDayUnits, {0, 1}, 0, 0, 0, 1},
      {kSpinDayUnits, {3, 0}, 0, 2, 0, 0},
      {kSpinDayUnits, {3, 0}, 0, 1, 1, 1},
      {kSpinMonth, {1, 1, 11}, 0, 12, 1, 12},
      {kSpinMonth, {1, 1, 12}, 0, 13, 0, 12},
      {kSpinMonth, {1, 1, 1}, 0, 0, 0, 1},
      {kSpinYear, {1, 1, 1, 1970}, 0, 1969, 0, 1970},
      {kSpinYear, {1, 1, 1, 2026}, 0, 9999, 1, 9999},
      {kSpinYear, {1, 1, 1, 9999}, 0, 10000, 0, 9999},
      // signed {negative allowed, sign, 5 digits, maximum}
      {kSpinSignedFirst, {0, 0, 0, 0, 0, 0, 0, 39999}, 0, 4, 0, 0},
      {kSpinSignedFirst, {0, 0, 0, 0, 0, 0, 0, 39999}, 0, 3, 1, 3},
      {kSpinSignedFirst, {0, 0, 0, 0, 0, 0, 0, 20000}, 0, 3, 0, 0},
      {kSpinSignedLast, {0, 0, 1, 2, 3, 4, 0, 12345}, 0, 5, 1, 5},
      {kSpinSignedLast, {0, 0, 1, 2, 3, 4, 0, 12345}, 0, 6, 0, 0},
      {kSpinSign, {0, 0}, 0, 1, 0, 0},
      {kSpinSign, {1, 0}, 0, 1, 1, 1},
      {kSpinSign, {1, 1}, 0, 2, 0, 1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.value));
    // The record is kSpinRecordWords long and zero past the case's own words, so a case lists only
    // the words it needs.
    int32_t record[kSpinRecordWords] = {};
    for (size_t i = 0; i < c.record.size(); i++) record[i] = c.record[i];
    SpinRecord r;
    r.type = c.type;
    r.set = c.set;
    r.value = record;
    r.wrap = c.wrap;
    SpinControl* spin = own(spinNew(r));
    ASSERT_NE(spin, nullptr);
    // Signed traces: under a maximum of 39999 a first digit of 4 already exceeds it while 3 fits,
    // and under 20000 a 3 is refused. With digits 1234_ and maximum 12345, a last digit of 5 fits
    // and 6 does not.
    EXPECT_EQ(spinSet(spin, c.value), c.expected);
    // After a refused value the word still holds what the record started with, as in the 1..5
    // number that keeps 3.
    EXPECT_EQ(spinValue(spin), c.shown);
  }
}

TEST_F(Spins, ListsShowTheirOptionsAndStepWithinThem) {
  const SpinOption options[] = {{u"Off", 0}, {u"On", 1}, {u"Auto", 2}};
  // Three options, starting on the second, On.
  SpinList list{3, 1, options};
  SpinRecord r;
  r.type = kSpinList;
  r.value = &list;
  int32_t changedTo = -1;
  // Static so that the changed lambda, which captures nothing, can reach the local changedTo
  // through it.
  static int32_t* seen;
  seen = &changedTo;
  r.changed = [](SpinControl*, int32_t v) { *seen = v; };
  SpinControl* spin = own(spinNew(r));
  EXPECT_EQ(spin->shownText(), "On");
  EXPECT_EQ(spinStep(spin, 1), 1);
  EXPECT_EQ(spin->shownText(), "Auto");
  EXPECT_EQ(changedTo, 2);
  // Stepping past the last option returns 0 instead of going round. Stepping by -2 from index 2
  // reaches Off.
  EXPECT_EQ(spinStep(spin, 1), 0) << "no option after the last";
  // Setting the index already shown changes nothing and returns 0.
  EXPECT_EQ(spinSet(spin, 2), 0) << "the option already shown";
  EXPECT_EQ(spinStep(spin, -2), 1);
  EXPECT_EQ(spin->shownText(), "Off");
  SpinRecord none;
  EXPECT_EQ(object_create<SpinControl>(), nullptr) << "a control needs its record";
  // A record without a value pointer also yields no control.
  EXPECT_EQ(spinNew(none), nullptr) << "and a value record";
}

TEST_F(Spins, TimeGroupsGiveBackTheSecondsTheyShow) {
  SpinGroup* g = own(spinTimeHMS());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(widgetRect(g).width, 164);
  EXPECT_EQ(widgetRect(g).height, 36);
  // 3725 s is 1 h 2 min 5 s, and 86399 is the last second of a day. Each value comes back
  // unchanged.
  for (int32_t seconds : {0, 3725, 86399}) {
    ASSERT_EQ(groupSetValue(g, seconds), 1);
    EXPECT_EQ(groupValue(g), seconds);
  }
  groupSetValue(g, 3725);
  EXPECT_EQ(g->shownText(), "01:02:05");
  // There is one spin per digit: 0 and 1 are the hours, 2 and 3 the minutes, 4 and 5 the seconds.
  // Any digit of a field reports the whole field's value.
  EXPECT_EQ(spinHours(groupSpin(g, 1)), 1);
  EXPECT_EQ(spinMinutes(groupSpin(g, 2)), 2);
  EXPECT_EQ(spinSeconds(groupSpin(g, 5)), 5);
  // Index 0 is an hour digit, which holds no day, so spinDay gives 0.
  EXPECT_EQ(spinDay(groupSpin(g, 0)), 0) << "an hour field has no day";
  // A negative time is refused.
  EXPECT_EQ(groupSetValue(g, -1), 0);
}

TEST_F(Spins, DigitsTypedIntoATimeMoveOnEvenWhereADigitStaysTheSame) {
  SpinGroup* g = own(spinTimeHMS());
  groupSetValue(g, 10 * 3600);
  focus(groupSpin(g, 0));
  // From 10:00:00 with the focus on the hour tens: 1 keeps the tens at 1 yet moves on, 2 makes 12
  // and 3 makes the minute tens 3. The focus ends on the minute units, index 3.
  for (intptr_t digit : {'1', '2', '3'}) key(digit);
  EXPECT_EQ(g->shownText(), "12:30:00");
  EXPECT_EQ(desktopFocus(desktop), groupSpin(g, 3));
  // UP steps the focused minute units from 0 to 1 and leaves the focus there. Typing 9 then writes
  // it and moves the focus on to the seconds tens, index 4.
  key(kKeyUp);
  EXPECT_EQ(g->shownText(), "12:31:00");
  key('9');
  EXPECT_EQ(g->shownText(), "12:39:00");
  EXPECT_EQ(desktopFocus(desktop), groupSpin(g, 4));
}

// Typing over a value takes every digit as typed: a tens digit that does not fit the units there
// brings the units into range, and the units typed next replace them.
TEST_F(Spins, DigitsTypedOverAValueGiveThatValue) {
  struct Case {
    SpinGroup* group;
    int32_t start;
    const char* typed;
    const char* shown;
  };
  const int32_t day25 = date_toMjd(25, 12, 2026);
  // Traces: 2 over 15:30 would make hour 25, so the units become 3, giving 23:30:00. 3 over the
  // 25th would make 35, so the units become 1, giving the 31st. 0 over the 25th gives 05.
  const Case cases[] = {
      {own(spinTimeHMS()), 15 * 3600 + 30 * 60, "201500", "20:15:00"},
      {own(spinTimeHMS()), 15 * 3600 + 30 * 60, "2", "23:30:00"},
      {own(spinTimeHMS()), 9 * 3600 + 59 * 60 + 59, "235959", "23:59:59"},
      {own(spinDate(0)), day25, "31", "31/Dec/2026"},
      {own(spinDate(0)), day25, "3", "31/Dec/2026"},
      {own(spinDate(0)), day25, "0", "05/Dec/2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " gives " + c.shown);
    ASSERT_NE(c.group, nullptr);
    // Each case starts from its own value with the focus on the group's first digit.
    groupSetValue(c.group, c.start);
    focus(groupSpin(c.group, 0));
    // Each character is sent as a key with its own code.
    for (const char* digit = c.typed; *digit; ++digit) key(*digit);
    EXPECT_EQ(c.group->shownText(), c.shown);
  }
}

TEST_F(Spins, DateGroupsInEveryStyle) {
  struct Style {
    int32_t style;
    const char* shown;
  } styles[] = {{0, "13/Dec/2026"}, {1, "13-Dec-2026"}, {2, "2026/Dec/13"}, {3, "13.Dec.2026"},
                {4, "13/Dec"},      {5, "13-Dec"},      {6, "13.Dec"}};
  const int32_t day = date_toMjd(13, 12, 2026);
  for (const Style& s : styles) {
    SCOPED_TRACE(s.style);
    SpinGroup* g = own(spinDate(s.style));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(widgetRect(g).width, 224);
    ASSERT_EQ(groupSetValue(g, day), 1);
    EXPECT_EQ(g->shownText(), s.shown);
    // The value shown in each style still comes back as the same day.
    EXPECT_EQ(groupValue(g), day);
  }
  // Style 7 lies past the seven styles 0 to 6 and builds no group.
  EXPECT_EQ(spinDate(7), nullptr);
  SpinGroup* g = own(spinDate(0));
  groupSetValue(g, 45218);  // 6 September 1982
  EXPECT_EQ(g->shownText(), "06/Sep/2008");
  EXPECT_EQ(groupValue(g), date_toMjd(6, 9, 2008));
}

TEST_F(Spins, SignedGroupsShowHundredthsAsDegrees) {
  SpinGroup* g = own(spinSigned(12345, 1));
  // Fields are 20 pixels wide plus 4: 8 fields here and 5 in the small group below.
  EXPECT_EQ(widgetRect(g).width, 20 * 8 + 4);
  ASSERT_EQ(groupSetValue(g, -12345), 1);
  // The value is in hundredths: -12345 shows as -123.45 followed by a degree sign.
  EXPECT_EQ(g->shownText(), "-123.45\u00BA");
  EXPECT_EQ(groupValue(g), -12345);
  // 12346 exceeds the maximum of 12345 and is refused, so the value stays -12345.
  EXPECT_EQ(groupSetValue(g, 12346), 0);
  EXPECT_EQ(groupValue(g), -12345);

  SpinGroup* small = own(spinSigned(999, 0));
  EXPECT_EQ(widgetRect(small).width, 20 * 5 + 4);
  EXPECT_EQ(groupSetValue(small, -5), 0) << "negative values are not allowed";
  ASSERT_EQ(groupSetValue(small, 999), 1);
  EXPECT_EQ(small->shownText(), "9.99\u00BA");
  EXPECT_EQ(groupValue(small), 999);
}

TEST_F(Spins, DigitGroupsHoldTheLastDigitsOfTheirNumber) {
  DigitGroupArgs args;
  SpinGroup* six = own(spinDigits(args));
  // Default args build six digits, which hold 123456 whole.
  ASSERT_EQ(groupSetValue(six, 123456), 1);
  EXPECT_EQ(six->shownText(), "123456");
  EXPECT_EQ(groupValue(six), 123456);
  EXPECT_EQ(widgetRect(six).width, 164);

  args.count = 3;
  args.narrow = 1;
  args.placement = 3;
  SpinGroup* three = own(spinDigits(args));
  groupSetValue(three, 1234);
  // Three digits keep only the last three of 1234.
  EXPECT_EQ(three->shownText(), "234");
  EXPECT_EQ(groupValue(three), 234);
  EXPECT_EQ(widgetRect(three).width, 132);
  // Placement 3 puts the first digit 2 + 3 * 20 = 62 pixels in, where the fourth of six full-width
  // digits would start. The three digits thus end where six would.
  EXPECT_EQ(widgetRect(groupSpin(three, 0)).x - widgetRect(three).x, 2 + 3 * 20) << "right-aligned where six end";
  // With narrow set, each digit field is 16 wide instead of 20.
  EXPECT_EQ(widgetRect(groupSpin(three, 0)).width, 16);

  // Counts of 0 and 7 build no group.
  for (int32_t count : {0, 7}) {
    args.count = count;
    EXPECT_EQ(spinDigits(args), nullptr) << count;
  }
  args.count = 2;
  SpinGroup* minutes = own(spinDigits60(args));
  // A digit of spinDigits60 takes 6 by going round to 0, so the group reads 0.
  EXPECT_EQ(spinSet(groupSpin(minutes, 0), 6), 1);
  EXPECT_EQ(groupValue(minutes), 0) << "wrapped";
  SpinGroup* months = own(spinDigits2(args));
  // Stepping the first digit of spinDigits2 down from 0 goes round to 1, so the two-digit group
  // reads 10.
  EXPECT_EQ(spinStep(groupSpin(months, 0), -1), 1);
  EXPECT_EQ(groupValue(months), 10);
}

// A form whose cursor is on row 1, a digit row.
class TestForm : public WidgetContainer, public SpinOwner {
 public:
  ORB_CLASS(TestForm, 265, WidgetContainer)
  int32_t currentRow() const override { return 1; }
  // Only row 1 is a digit row. With currentRow also returning 1, row 1 is the form's current digit
  // row.
  bool isDigitGroupRow(int32_t row) const override { return row == 1; }
};

TEST_F(Spins, ControlsShowTheirRowAndTheFocus) {
  TestForm* form = own(object_create<TestForm>());
  widgetSetBounds(form, 0, 0, 720, 576);
  containerAttach(desktop, form);
  widgetShow(form);
  DigitGroupArgs args;
  args.count = 1;
  // The form is each group's owner, handed over as a SpinOwner through the args.
  args.owner = form;
  std::vector<SpinControl*> rows;
  for (int32_t row = 0; row < 3; row++) {
    args.row = row;
    SpinGroup* g = own(spinDigits(args));
    // One group per row 0 to 2, placed 40 pixels apart.
    widgetMove(g, 100, 100 + 40 * row);
    rows.push_back(groupSpin(g, 0));
  }
  // Redraws the spin and samples the pixel 3 in from its top-left corner, returning its colour
  // without alpha.
  auto fill = [](SpinControl* spin) {
    const Rect r = widgetRect(spin);
    widgetRedraw(spin);
    // Inside the focus ring.
    return fb_osdPlane()->pixels[size_t(r.y + 3) * 720 + size_t(r.x + 3)] & 0xFFFFFF;
  };
  // Colour w of theme group 8. The expected fills are words 1, 2 and 4.
  auto word = [](int32_t w) { return themeColour(8, w) & 0xFFFFFF; };
  focus(rows[2]);
  EXPECT_EQ(fill(rows[0]), word(1)) << "even rows";
  EXPECT_EQ(fill(rows[1]), word(2)) << "odd rows";
  EXPECT_EQ(fill(rows[2]), word(4)) << "the focus within";
  // With the focus on the form itself, its current digit row 1 takes the focus fill, and row 2
  // goes back to the even-row fill.
  focus(form);
  EXPECT_EQ(fill(rows[1]), word(4)) << "the form's current digit row";
  EXPECT_EQ(fill(rows[2]), word(1)) << "even again once the focus left";
}

// Read by the variant source below, which captures nothing, so the value lives in a global.
int g_variant = 0;

TEST_F(Spins, FrequenciesGoRoundTheirRange) {
  // Every case sets g_variant first, so the group steps within the range of that case's variant.
  spinSetFrontEndVariantSource([] { return g_variant; });
  DigitGroupArgs args;
  SpinGroup* g = own(spinFrequency(args));
  struct Case {
    int variant;
    int32_t start;
    int32_t digit, step;
    int32_t expected;
  } cases[] = {
      {1, 855250, 3, +1, 470000},                              // the hundreds up past the top
      {1, 470000, 5, -1, 855250},                              // the units down past the bottom
      {1, 500000, 5, +1, 500001}, {1, 500000, 5, -1, 500009},  // within the range the digit wraps alone
      {3, 855250, 0, +1, 470000}, {4, 47000, 5, -1, 855250},
      {4, 47000, 1, -1, 855250},  {0, 999999, 0, +1, 99999},  // the bottom of 0-999999 is 0: the digit wraps instead
      {0, 0, 0, -1, 999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.variant) + ": " + std::to_string(c.start));
    g_variant = c.variant;
    groupSetValue(g, c.start);
    // Each step must be accepted. Variant 0's range is 0 to 999999, whose bottom is 0, so stepping
    // digit 0 up from 999999 only wraps that digit, giving 99999.
    EXPECT_EQ(spinStep(groupSpin(g, c.digit), c.step), 1);
    EXPECT_EQ(groupValue(g), c.expected);
  }
  // The source is cleared so that it does not outlive this test.
  spinSetFrontEndVariantSource(nullptr);
}

}  // namespace
