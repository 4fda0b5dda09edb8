// The form: every row type, digit shortcuts ('0' is the eleventh row), options stepping and their
// callbacks, actions, values and texts read back, and disabled rows (a form whose rows are all
// disabled never loops).
#include "gui/tables/input_table.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/spin_group.h"
#include "unit/windows/windows_fixture.h"

namespace {

std::vector<std::string> g_calls;
void changed(InputTable*, int32_t index, void* user) {
  g_calls.push_back(std::string(static_cast<const char*>(user)) + " " + std::to_string(index));
}
void acted(InputTable*, int32_t row, void*) { g_calls.push_back("action " + std::to_string(row)); }
int caption(InputTable*, int32_t, const char16_t** text, int32_t* value) {
  if (text) *text = u"Computed";
  if (value) *value = 77;
  return 1;
}

const InputOption kOptions[] = {{u"Off", 0, 0}, {nullptr, STR_SAVE, 5}, {u"On", 0, 9}};

class Forms : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_calls.clear();
    text = {u" -42abc", 0, 10, 0};
    pin = {u"1234", 1, 4, u'*'};
    options = {3, 1, kOptions, changed, const_cast<char*>("changed"), changed, const_cast<char*>("ok")};
    computed = {2, 0, caption, changed, const_cast<char*>("computed")};
    action = {0, 404, acted, nullptr};
    digits = {4, changed, const_cast<char*>("digits ok"), 0, 0, 0};
    const void* data[kRowTypes] = {nullptr, &text,   &options, &computed, this,    &action,
                                   &digits, &digits, &digits,  &digits,   &digits, &digits};
    for (int32_t type = 0; type < kRowTypes; type++) rows[type] = {kLabelText, 0, u"Row", type, data[type]};
    rows[12] = {kLabelIcon, 71, nullptr, kRowText, &pin};
  }
  InputTable* open(int32_t count) {
    InputTableRecord r;
    r.rowCount = count;
    r.rows = rows;
    r.width = 500;
    r.valueX = 200;
    r.rowHeight = 30;
    InputTable* f = keep(formNew(&r));
    widgetMove(f, 100, 60);
    containerAttach(desktop, f);
    desktopShowAndFocus(desktop, f);
    return f;
  }
  InputTextData text, pin;
  InputOptionData options;
  InputComputedData computed;
  InputActionData action;
  InputDigitData digits;
  InputRowRecord rows[13];
};

TEST_F(Forms, DigitShortcutsNameRowsAndZeroIsTheEleventh) {
  InputTable* f = open(12);
  formSetEnabled(f, 4, 0);
  struct Step {
    intptr_t key;
    int consumed;
    int32_t current;
  } steps[] = {
      {'3', 1, 2},  {'3', 0, 2},               // the current row is refused
      {'0', 1, 10}, {'9', 1, 8}, {'5', 0, 8},  // a disabled row is refused
      {40, 1, 9},                              // the tenth row only by the arrows
      {40, 1, 10},  {40, 1, 11}, {40, 1, 0},  {38, 1, 11},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("key " + std::to_string(s.key));
    EXPECT_EQ(press(s.key), s.consumed);
    EXPECT_EQ(f->current, s.current);
  }
  EXPECT_EQ(formRowHelp(kRowDigits), f->helpDescription());
}

TEST_F(Forms, OptionsActionsAndValues) {
  InputTable* f = open(13);
  ASSERT_EQ(formSelectRow(f, 2), 1);
  EXPECT_EQ(press(39), 1);  // right: the next option
  EXPECT_EQ(press(39), 1);  // cyclically
  EXPECT_EQ(press(3922), 1);
  EXPECT_EQ(press(10), 0);  // OK: the row's OK callback, not consumed
  EXPECT_EQ(g_calls, (std::vector<std::string>{"changed 2", "changed 0", "changed 2", "ok 0"}));
  int32_t value = -1;
  EXPECT_EQ(formRowValue(f, 2, &value), 1);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(formSelectOption(f, 2, 5), 1);
  EXPECT_EQ(formRowValue(f, 2, &value), 1);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(formSelectOption(f, 2, 6), 0);
  EXPECT_EQ(formSelectOption(f, 3, 77), 0);  // computed captions hold no option values
  EXPECT_EQ(formRowValue(f, 3, &value), 1);
  EXPECT_EQ(value, 77);
  // The text row, read as a signed number up to the first other character.
  EXPECT_EQ(formRowValue(f, 1, &value), 1);
  EXPECT_EQ(value, -42);
  const char16_t* text = nullptr;
  EXPECT_EQ(formRowText(f, 1, &text), 1);
  EXPECT_EQ(std::u16string(text), u" -42abc");
  EXPECT_EQ(formRowText(f, 2, &text), 0);
  EXPECT_EQ(formRowValue(f, 0, &value), 0);
  EXPECT_EQ(formRowValue(f, 13, &value), 0);
  EXPECT_EQ(formRowValue(f, -1, &value), 0);
  // The action row: its key runs it; space runs it and steps up.
  ASSERT_EQ(formSelectRow(f, 5), 1);
  g_calls.clear();
  EXPECT_EQ(press(404), 1);
  EXPECT_EQ(press(' '), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"action 5", "action 5"}));
  EXPECT_EQ(f->current, 4);
}

TEST_F(Forms, TextRowsShareTheInputBox) {
  InputTable* f = open(13);
  ASSERT_EQ(formSelectRow(f, 12), 1);  // the PIN row, masked and digits only
  EXPECT_TRUE(widgetIsShown(f->input));
  EXPECT_EQ(f->input->shownText(), "****");
  EXPECT_EQ(press(8), 1);  // BACK deletes in the box
  EXPECT_EQ(press('7'), 1);
  const char16_t* text = nullptr;
  ASSERT_EQ(formRowText(f, 12, &text), 1);
  EXPECT_EQ(std::u16string(text), u"1237");
  ASSERT_EQ(formSelectRow(f, 1), 1);
  EXPECT_EQ(inputText(f->input), std::u16string(u" -42abc"));
  ASSERT_EQ(formSelectRow(f, 0), 1);
  EXPECT_FALSE(widgetIsShown(f->input));
  ASSERT_EQ(formRowText(f, 12, &text), 1);
  EXPECT_EQ(std::u16string(text), u"1237");
}

TEST_F(Forms, DigitRowsHoldGroups) {
  InputTable* f = open(12);
  for (int32_t type = 0; type < kRowTypes; type++) {
    SCOPED_TRACE("type " + std::to_string(type));
    EXPECT_EQ(formRowGroup(f, type) != nullptr, type >= kRowDigits);
    EXPECT_EQ(f->isDigitGroupRow(type), type >= kRowDigits);
  }
  SpinGroup* g = formRowGroup(f, 7);
  ASSERT_EQ(groupSetValue(g, 1234), 1);
  EXPECT_EQ(groupValue(g), 1234);
  const Rect r = widgetRect(g);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 60 + 7 * 30);
  widgetMove(f, 110, 70);  // the groups move with the form
  EXPECT_EQ(widgetRect(g).x, 310);
  EXPECT_EQ(widgetRect(g).y, 70 + 7 * 30);
  ASSERT_EQ(formSelectRow(f, 7), 1);
  EXPECT_EQ(press(10), 1);  // OK moves the focus into the group
  EXPECT_EQ(widgetTopLevel(desktopFocus(desktop)), g);
  widgetHide(f);
  EXPECT_FALSE(widgetIsShown(g));
}

// With no other enabled row, disabling the current one or moving leaves the cursor where it is.
TEST_F(Forms, NoEnabledRowLeavesTheCursor) {
  InputTable* f = open(4);
  for (int32_t row = 1; row < 4; row++) formSetEnabled(f, row, 0);
  EXPECT_EQ(press(40), 1);
  EXPECT_EQ(press(38), 1);
  EXPECT_EQ(f->current, 0);
  formSetEnabled(f, 0, 0);
  EXPECT_EQ(f->current, 0);
  EXPECT_EQ(formNextEnabled(f, 0, 1), -1);
  formSetEnabled(f, 2, 1);
  EXPECT_EQ(formNextEnabled(f, 0, -1), 2);
}

}  // namespace
