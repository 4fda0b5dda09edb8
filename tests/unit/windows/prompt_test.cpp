// Prompts: the answer a key or a time-out gives, at most once; the font a long message is laid out
// in; the pixels beneath coming back when a prompt goes.
#include "graphics/fonts/font.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/windows_text.h"
#include "unit/windows/windows_fixture.h"

namespace {

std::vector<int32_t> g_answers;
void answered(MessagePrompt*, int32_t answer, void*) { g_answers.push_back(answer); }

class Prompts : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_answers.clear();
  }
  MessagePrompt* open(int32_t type, const PromptButton* buttons = nullptr, int32_t count = 0) {
    PromptRecord r;
    r.text = u"Delete the channel?";
    r.callback = answered;
    r.type = type;
    r.buttons = buttons;
    r.buttonCount = count;
    MessagePrompt* p = keep(promptCreate(&r, 0));
    desktopShowAndFocus(desktop, p);
    return p;
  }
};

const PromptButton kCustom[] = {{u"Record", 72, 403}, {u"Watch", 73, 404}, {u"Later", -1, 27}};

// A key answers with the index of its button; a time-out with the key code of the button chosen.
TEST_F(Prompts, AnswersByKeyAndByTimeOut) {
  struct Case {
    int32_t type;
    intptr_t key;     // 0: none, the time-out answers
    int32_t seconds;  // time-out, 0 none
    int32_t timeoutButton;
    int consumed;
    std::vector<int32_t> answers;
  } cases[] = {
      {kPromptOkCancel, 10, 0, 0, 1, {0}},  {kPromptOkCancel, 27, 0, 0, 1, {1}},
      {kPromptOkCancel, 0, 10, 1, 0, {27}}, {kPromptYesNo, 10, 0, 0, 1, {0}},
      {kPromptYesNo, 27, 0, 0, 1, {1}},     {kPromptYesNo, 0, 3, 0, 0, {10}},
      {kPromptYesNoRed, 403, 0, 0, 1, {2}}, {kPromptYesNoRed, 0, 2, 2, 0, {403}},
      {kPromptOk, 10, 0, 0, 1, {0}},        {kPromptOk, 27, 0, 0, 0, {}},  // no button has EXIT
      {kPromptNotice, 10, 0, 0, 0, {}},     {kPromptCustom, 404, 0, 0, 1, {1}},
      {kPromptCustom, 0, 1, 2, 0, {27}},    {99, 10, 0, 0, 0, {}},              // an unknown type has no buttons
      {kPromptNotice, 0, 2, 0, 0, {0}},     {kPromptNotice, 0, 1, -1, 0, {0}},  // a notice times out too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " key " + std::to_string(c.key));
    g_answers.clear();
    MessagePrompt* p = c.type == kPromptCustom ? open(c.type, kCustom, 3) : open(c.type);
    const uint32_t serial = p->serial;
    if (c.seconds) {
      ASSERT_EQ(promptSetTimeout(p, c.seconds, c.timeoutButton), 1);
      cycles(c.seconds * 10 - 1);
      EXPECT_TRUE(g_answers.empty());
      cycles(1);
    }
    if (c.key) {
      EXPECT_EQ(press(c.key), c.consumed);
    }
    EXPECT_EQ(g_answers, c.answers);
    EXPECT_EQ(live_find(serial) == nullptr, !c.answers.empty());
  }
}

TEST_F(Prompts, YesNoPromptIsAlwaysOfTypeThree) {
  Prompt* p = keep(promptYesNo(u"Save changes?", answered, nullptr));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->buttons.size(), 2u);
  desktopShowAndFocus(desktop, p);
  EXPECT_EQ(press(403), 0);
  EXPECT_EQ(press(27), 1);
  EXPECT_EQ(g_answers, std::vector<int32_t>{1});
}

TEST_F(Prompts, CallsBackOnceAndClosesQuietlyOnCloseAll) {
  MessagePrompt* p = open(kPromptOkCancel);
  ASSERT_EQ(promptSetTimeout(p, 1, 0), 1);
  EXPECT_EQ(promptSetTimeout(p, 1, 2), 0);  // no third button
  // The answer destroys the prompt; its ticks go with it.
  EXPECT_EQ(press(27), 1);
  cycles(20);
  EXPECT_EQ(g_answers, std::vector<int32_t>{1});

  // A time-out stopped with 0 seconds never answers.
  p = open(kPromptYesNo);
  promptSetTimeout(p, 1, 0);
  promptSetTimeout(p, 0, 0);
  cycles(20);
  EXPECT_EQ(g_answers.size(), 1u);

  const uint32_t serial = p->serial;
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  EXPECT_EQ(live_find(serial), nullptr);
  EXPECT_EQ(g_answers.size(), 1u);
}

TEST_F(Prompts, LongMessageTakesTheSmallFont) {
  PromptRecord r;
  r.text = u"Short.";
  r.type = kPromptOk;
  MessagePrompt* p = keep(promptCreate(&r, 0));
  EXPECT_EQ(p->font, kFontNormal);
  EXPECT_EQ(widgetRect(p).width, kPromptWidth);
  EXPECT_EQ(widgetRect(p).height, font_lineHeight(themeFont(kFontNormal)) + 64);

  // The first message too tall in the normal font is laid out in the small one.
  std::u16string text;
  int32_t normalHeight = 0;
  while (p->font == kFontNormal && text.size() < 4000) {
    normalHeight = widgetRect(p).height;
    text += u"a fairly long message ";
    promptSetText(p, text.c_str());
  }
  ASSERT_EQ(p->font, kFontSmall);
  EXPECT_LT(widgetRect(p).height, normalHeight);
  EXPECT_GT(normalHeight + font_lineHeight(themeFont(kFontNormal)), kPromptMaxHeight);
  EXPECT_LE(widgetRect(p).height, kPromptMaxHeight);
  EXPECT_EQ((widgetRect(p).height - 64) % font_lineHeight(themeFont(kFontSmall)), 0);
}

// Every button's icon cell and caption fit its share of the button row, up to four buttons.
TEST_F(Prompts, ButtonCaptionsFitTheirCells) {
  const PromptButton four[] = {{resString(STR_ENTER_YES), -1, 10},
                               {resString(STR_ESC_NO), -1, 27},
                               {resString(STR_PROMPT_CANCEL), 72, 403},
                               {resString(STR_ENTER_OK), 73, 404}};
  for (int32_t type : {kPromptOk, kPromptOkCancel, kPromptYesNo, kPromptYesNoRed, kPromptCustom}) {
    SCOPED_TRACE(type);
    MessagePrompt* p = type == kPromptCustom ? open(type, four, 4) : open(type);
    const Rect r = widgetRect(p);
    EXPECT_LE(r.x + r.width, kDesktopWidth);
    const int32_t each = (r.width - p->insets[0] - p->insets[2] - 32) / int32_t(p->buttons.size());
    for (const PromptButton& b : p->buttons)
      EXPECT_LE(32 + textWidth(b.caption, themeFont(kFontSmall)), each) << windowsUtf8(b.caption);
    press(p->buttons[0].key);
  }
}

TEST_F(Prompts, ClosingGivesBackThePixelsBeneath) {
  WidgetContainer* below = window("below", {100, 100, 500, 300}, 0xFF2040C0);
  widgetShow(below);
  const std::vector<uint32_t> before = osd();
  MessagePrompt* p = open(kPromptYesNo);
  EXPECT_NE(osd(), before);
  EXPECT_EQ(p->layer, -1);
  press(10);
  EXPECT_EQ(osd(), before);
}

}  // namespace
