// Input boxes: edits by key (modes, maximum length, caret, delete at the end), the setters that cut
// the text, the caret blink on ticks, and multi-tap entry on a fake clock.
#include "gui/widgets/inputbox.h"

#include <string>
#include <vector>

#include "gui/core/event_listener.h"
#include "gui/core/event_manager.h"
#include "gui/theme/resources.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

// box() builds an owned input box and hands it a focus-gained event directly. Keys can then be
// typed into it without a window or desktop focus.
class Inputboxes : public WidgetsTest {
 protected:
  Inputbox* box(const char16_t* text, int32_t mode = kInputAny, int32_t maxLength = 32) {
    InputboxRecord record{text, mode, maxLength, 0};
    Inputbox* b = own(inputboxNew(&record));
    UiEvent gained;
    gained.kind = kEventFocus;
    gained.p[0] = kFocusGained;
    listenerHandle(b, &gained);
    return b;
  }
};

// One edit. A box is built from mode, maxLength and text, the caret is put at caret and keys are
// pressed in order. The text and caret are then compared with expected and expectedCaret.
struct EditCase {
  const char* name;
  int32_t mode, maxLength;
  const char16_t* text;
  int32_t caret;
  std::vector<intptr_t> keys;
  const char16_t* expected;
  int32_t expectedCaret;
};

TEST_F(Inputboxes, KeysEditTheTextAtTheCaret) {
  const intptr_t kBack = 8, kDelete = 403, kLeft = 37, kRight = 39;
  // Traces: "delete at the end" starts from ABCD with the caret at 4. With nothing after the
  // caret, delete takes D and the caret goes to 3. In "BACK just after a dot", caret 3 in 10.2
  // sits right after the dot, and BACK changes nothing.
  const EditCase cases[] = {
      {"a fifth character over a maximum of four", kInputAny, 4, u"", 0, {'A', 'B', 'C', 'D', 'E'}, u"ABCD", 4},
      {"BACK at the end of a full box", kInputAny, 4, u"ABCD", 4, {kBack}, u"ABC", 3},
      {"BACK at the start", kInputAny, 8, u"AB", 0, {kBack}, u"AB", 0},
      {"BACK just after a dot of an address", kInputDotted, 15, u"10.2", 3, {kBack}, u"10.2", 3},
      {"BACK after a digit of an address", kInputDotted, 15, u"10.2", 4, {kBack}, u"10.", 3},
      {"delete in the middle", kInputAny, 8, u"ABCD", 1, {kDelete}, u"ACD", 1},
      {"delete at the end takes the last character", kInputAny, 8, u"ABCD", 4, {kDelete}, u"ABC", 3},
      {"insert after moving left", kInputAny, 8, u"AC", 2, {kLeft, 'B'}, u"ABC", 2},
      {"the caret stays within the text",
       kInputAny,
       8,
       u"AB",
       1,
       {kRight, 3921, kRight, kLeft, 3922, kLeft, kLeft},
       u"AB",
       0},
      {"letters, digits and spaces in a digit box", kInputDigits, 8, u"", 0, {'a', ' ', '7'}, u"a 7", 3},
      {"keys that type nothing", kInputAny, 8, u"AB", 2, {27, '!', 10}, u"AB", 2},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Inputbox* b = box(c.text, c.mode, c.maxLength);
    // The caret is placed after building, since the record holds no caret.
    inputSetCaret(b, c.caret);
    for (intptr_t k : c.keys) press(b, k);
    EXPECT_EQ(std::u16string(inputText(b)), c.expected);
    EXPECT_EQ(inputCaret(b), c.expectedCaret);
  }
}

TEST_F(Inputboxes, ConsumesTypingButLetsArrowsAndReleasesGo) {
  Inputbox* b = box(u"AB");
  EXPECT_EQ(press(b, 'C'), 1);
  EXPECT_EQ(press(b, 8), 1);
  // LEFT returns 0 even though it moves the caret. The key is thus left unconsumed, which lets the
  // focus move to a neighbour, as the next test shows.
  EXPECT_EQ(press(b, 37), 0);
  EXPECT_EQ(press(b, 'C', 0, kKeyReleased), 0);
  // C then BACK brought the text back to AB, and the release typed nothing.
  EXPECT_EQ(std::u16string(inputText(b)), u"AB");
  UiEvent lost;
  lost.kind = kEventFocus;
  lost.p[0] = kFocusLost;
  listenerHandle(b, &lost);
  EXPECT_EQ(press(b, 'C'), 0) << "an unfocused box types nothing";
}

TEST_F(Inputboxes, LeftMovesTheCaretAndTheFocusToTheLeftNeighbour) {
  WidgetContainer* w = window({100, 100, 300, 100});
  Widget* left = own(widgetNew());
  widgetResize(left, 40, 32);
  containerAddChild(w, left, 4, 4);
  Inputbox* b = own(inputboxNew());
  widgetResize(b, 200, 32);
  containerAddChild(w, b, 60, 4);
  // The link is what lets LEFT hand the focus from b to the plain widget on its left.
  widgetLinkHorizontal(left, b);
  inputSetText(b, u"AB");
  inputSetCaret(b, 2);
  focus(b);
  // A single LEFT both moves the caret from 2 to 1 and moves the desktop focus to the linked
  // neighbour.
  key(37);
  EXPECT_EQ(inputCaret(b), 1);
  EXPECT_EQ(desktopFocus(desktop), left);
}

TEST_F(Inputboxes, SettersCutTheTextAndKeepTheCaretInside) {
  Inputbox* b = box(u"ABCDEFGH", kInputAny, 8);
  inputSetCaret(b, 8);
  // Lowering the maximum to 4 cuts ABCDEFGH to ABCD and pulls the caret back from 8 to the new
  // end, 4.
  inputSetMaxLength(b, 4);
  EXPECT_EQ(std::u16string(inputText(b)), u"ABCD");
  EXPECT_EQ(inputCaret(b), 4) << "a caret past a shortened text";
  EXPECT_EQ(inputBackspace(b), 1);
  EXPECT_EQ(std::u16string(inputText(b)), u"ABC");
  inputSetMaxLength(b, 40);
  inputSetText(b, u"0123456789");
  // The leading 0 drops out of the number: 0123456789 reads as 123456789.
  EXPECT_EQ(inputNumber(b), 123456789);
  inputSetMaxLength(b, 3);
  // inputSetText also cuts to the maximum: 98765 under a maximum of 3 becomes 987.
  inputSetText(b, u"98765");
  EXPECT_EQ(std::u16string(inputText(b)), u"987");
  inputSetText(b, nullptr);
  EXPECT_EQ(std::u16string(inputText(b)), u"");
  EXPECT_EQ(inputCaret(b), 0);
  // With an empty text and the caret at 0, there is no character before the caret to replace, so
  // the call returns 0.
  EXPECT_EQ(inputReplaceLast(b, u'X'), 0) << "nothing lies before the start";
  EXPECT_EQ(std::u16string(inputText(b)), u"");
}

TEST_F(Inputboxes, AMaskShowsInPlaceOfEveryCharacter) {
  // The record's last field is the mask character. shownText shows one mask per character while
  // inputText keeps the digits, and a mask of 0 shows the text itself.
  InputboxRecord record{u"1234", kInputDigits, 4, u'*'};
  Inputbox* b = own(inputboxNew(&record));
  EXPECT_EQ(b->shownText(), "****");
  EXPECT_EQ(std::u16string(inputText(b)), u"1234");
  inputSetMask(b, 0);
  EXPECT_EQ(b->shownText(), "1234");
}

TEST_F(Inputboxes, TheCaretBlinksOnTicksOnlyWhileShown) {
  WidgetContainer* w = own(containerNew());
  widgetSetBounds(w, 100, 100, 300, 60);
  containerAttach(desktop, w);
  Inputbox* b = own(inputboxNew());
  widgetResize(b, 200, 32);
  containerAddChild(w, b, 4, 4);
  widgetShow(w);
  auto cycles = [](int n) {
    for (int i = 0; i < n; i++) eventManagerRunCycle();
  };
  // The phase starts at 1 and flips every five cycles: 0 after 5, 1 again after 10. Once the
  // window is hidden, ten more cycles leave it where it was.
  EXPECT_EQ(b->box->caretPhase, 1);
  cycles(5);
  EXPECT_EQ(b->box->caretPhase, 0);
  cycles(5);
  EXPECT_EQ(b->box->caretPhase, 1);
  widgetHide(w);
  cycles(10);
  EXPECT_EQ(b->box->caretPhase, 1);
}

// A key and the fake time in milliseconds at which it arrives, both passed straight to
// inputMultiTap.
struct Tap {
  intptr_t key;
  int64_t time;
};
struct TapCase {
  const char* name;
  int32_t mode, maxLength;
  const char16_t* text;
  std::vector<Tap> taps;
  const char16_t* expected;
};

// Trace of "a third press 900 ms later": presses at 0 and 500 give B. The press at 1400 comes 900
// ms after the one before, past the 800 ms window, so it starts a new A, giving BA. A press
// exactly 800 ms later still counts as within.
TEST_F(Inputboxes, MultiTapPicksTheNthCharacterOfAKeyWithin800Ms) {
  const TapCase cases[] = {
      {"one press", kInputAny, 8, u"", {{'2', 0}}, u"A"},
      {"two presses within 800 ms", kInputAny, 8, u"", {{'2', 0}, {'2', 800}}, u"B"},
      {"a third press 900 ms later", kInputAny, 8, u"", {{'2', 0}, {'2', 500}, {'2', 1400}}, u"BA"},
      {"presses go round the set", kInputAny, 8, u"", {{'2', 0}, {'2', 1}, {'2', 2}, {'2', 3}, {'2', 4}}, u"A"},
      {"the digit after the letters", kInputAny, 8, u"", {{'7', 0}, {'7', 1}, {'7', 2}, {'7', 3}, {'7', 4}}, u"7"},
      {"another key starts a new character", kInputAny, 8, u"", {{'2', 0}, {'3', 100}, {'3', 200}}, u"AE"},
      {"the shift marker selects the second set", kInputAny, 8, u"", {{404, 0}, {'2', 100}, {'2', 200}}, u"b"},
      {"shifting twice comes back", kInputAny, 8, u"", {{404, 0}, {404, 100}, {'2', 200}}, u"A"},
      {"digit boxes take a digit with each press", kInputDigits, 8, u"", {{'2', 0}, {'2', 100}, {404, 150}}, u"22"},
      {"hexadecimal boxes skip other letters", kInputHex, 8, u"", {{'4', 0}, {'3', 100}, {'3', 200}}, u"4E"},
      {"address boxes take dots and digits", kInputDotted, 8, u"", {{'1', 0}, {'1', 100}, {'0', 200}}, u"..0"},
      {"a full box forgets the refused key", kInputAny, 2, u"XY", {{'2', 0}, {'2', 100}, {'2', 200}}, u"XY"},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Inputbox* b = box(c.text, c.mode, c.maxLength);
    // The caret is put far past any text. The expected texts show the taps landing at the end, and
    // the full box still never grows past its maximum.
    inputSetCaret(b, 99);
    for (const Tap& t : c.taps) inputMultiTap(b, int32_t(t.key), t.time);
    EXPECT_EQ(std::u16string(inputText(b)), c.expected);
  }
}

TEST_F(Inputboxes, MultiTapThroughKeysStopsAtArrowsAndAfterATextReset) {
  Inputbox* b = box(u"");
  // Turns on multi-tap for pressed keys, so a press with a time goes through the same timing as
  // inputMultiTap.
  inputSetMultiTap(b, 1);
  press(b, '2', 0);
  // The right arrow between two presses of 2 only 200 ms apart ends the pending A. The second
  // press therefore writes a new A instead of turning it into B.
  press(b, 39, 100);
  press(b, '2', 200);
  EXPECT_EQ(std::u16string(inputText(b)), u"AA") << "an arrow ends the pending character";
  // Resetting the text also drops the pending character. The press at 300 ms is within 800 ms of
  // the last one, yet it writes a fresh A at caret 0.
  inputSetText(b, u"");
  EXPECT_EQ(inputCaret(b), 0);
  press(b, '2', 300);
  EXPECT_EQ(std::u16string(inputText(b)), u"A") << "a new character, nothing written before the text";
}

TEST_F(Inputboxes, EachLanguageBringsItsLetters) {
  // The menu language source returns 1, marked as German. The resources are reset and that
  // language is selected before the box is built, so its multi-tap letters come from it.
  resSetMenuLanguageSource([] { return 1; });  // German
  resReset();
  resSelectLanguage(nullptr);
  Inputbox* b = box(u"");
  // Four taps of 2 within the window pick the fourth character of that key's set in this language.
  for (int64_t t : {0, 100, 200, 300}) inputMultiTap(b, '2', t);
  // The hook is cleared before the check, so it does not stay set for later tests.
  resSetMenuLanguageSource(nullptr);
  EXPECT_EQ(std::u16string(inputText(b)), u"\u00C4");
}

}  // namespace
