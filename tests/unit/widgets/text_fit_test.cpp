// The text-fit hook: told of a text shortened with "...", of wrapped text with lines left out and of a
// line running outside the widget being painted; silent for text that fits.
#include <string>
#include <vector>

#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/screen/fb.h"
#include "gui/core/widget.h"
#include "gui/theme/draw.h"
#include "gui/theme/draw_text_fit.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/label.h"
#include "runtime/text/utf8.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

// One hook call as recorded: the fit kind, the text converted to UTF-8 during the call, the rect,
// and the widget being painted (null when drawn outside any paint).
struct Told {
  TextFit fit;
  std::string text;
  Rect rect;
  const Widget* widget;
};
// Filled by `record` and read by the tests. It is emptied in SetUp and again before each case, so
// a check sees only the calls from its own redraw.
std::vector<Told> g_told;

void record(const TextFitEvent& e) { g_told.push_back({e.fit, wstr_toUtf8String(e.text), e.rect, e.widget}); }

class TextFitHookTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    g_told.clear();
    // Installed after the base SetUp and removed before the base TearDown, so the teardown's own
    // drawing adds nothing to `g_told`.
    drawSetTextFitHook(record);
  }
  void TearDown() override {
    drawSetTextFitHook(nullptr);
    WidgetsTest::TearDown();
  }
};

// Each case puts a fresh label, sized for that case, into one window. An empty expected list means
// the text fits. For example, "Name" in a 200x12 label is lower than a font line, so it is
// reported as Outside, not Cut.
TEST_F(TextFitHookTest, LabelsTellCutAndOutsideTexts) {
  struct Case {
    const char* name;
    const char16_t* text;
    int32_t width, height;
    std::vector<TextFit> expected;
  };
  const Case cases[] = {
      {"fits", u"Name", 200, 32, {}},
      {"too wide: cut", u"A rather long caption for this label", 120, 32, {TextFit::Cut}},
      {"lower than the font: outside", u"Name", 200, 12, {TextFit::Outside}},
  };
  WidgetContainer* w = window({100, 100, 300, 80});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_told.clear();
    Label* label = own(labelNew(c.text));
    widgetResize(label, c.width, c.height);
    containerAddChild(w, label, 4, 4);
    widgetRedraw(label);
    std::vector<TextFit> fits;
    for (const Told& t : g_told) {
      fits.push_back(t.fit);
      EXPECT_EQ(t.text, wstr_toUtf8String(c.text)) << "the whole text is told, not the shortened one";
      EXPECT_EQ(t.widget, label);
    }
    EXPECT_EQ(fits, c.expected);
    // Destroyed every round so labels don't pile up in the window. `own` still lists it, but
    // TearDown's `live_find` check skips it.
    widgetDestroy(label);
  }
}

TEST_F(TextFitHookTest, WrappedTextWithLinesLeftOutIsCut) {
  Font* font = themeFont(kFontNormal);
  GraphicsContext* gc = gc_newOffscreen(200, 400);
  ASSERT_NE(gc, nullptr);
  gc_setFont(gc, font);
  const int32_t line = font_lineHeight(font);
  const char16_t* text = u"one two three four five six";
  // Twenty line heights leave room for every word at width 80. The second call allows one line, so
  // lines are left out and exactly one Cut is reported.
  drawTextWrapped(gc, text, {0, 0, 80, 20 * line}, 0, 0xFFFFFFFF);
  EXPECT_TRUE(g_told.empty()) << "every line shown";
  drawTextWrapped(gc, text, {0, 0, 80, line}, 0, 0xFFFFFFFF);
  fb_freeSurface(gc->surface);
  gc_free(gc);
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_EQ(g_told[0].fit, TextFit::Cut);
  EXPECT_EQ(g_told[0].widget, nullptr) << "drawn outside any paint";
}

// A help caption reaches to the next item of its row, never under the next key cap; the last one to
// the row's end.
TEST_F(TextFitHookTest, HelpCaptionsEndAtTheNextKeyCap) {
  struct Case {
    const char* name;
    int32_t captionUnits;
    bool capAfter;
    std::vector<TextFit> expected;
  };
  const Case cases[] = {
      {"room before the next cap", 11, true, {}},
      {"would run under the next cap: cut", 3, true, {TextFit::Cut}},
      {"last of its row: reaches to the end", 3, false, {}},
  };
  WidgetContainer* w = window({100, 100, 400, 64});
  HelpBar* bar = own(helpBarNew());
  widgetResize(bar, 392, 54);
  containerAddChild(w, bar, 4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cap, then the caption of `captionUnits` units, then either another cap or the end. The row
    // count of 3 or 2 decides whether the caption is the last item and so reaches the row's end.
    const HelpItem items[] = {{kHelpIcon, 71, 4},
                              {kHelpText, STR_HELP_SELECT, c.captionUnits},
                              {c.capAfter ? kHelpIcon : kHelpEnd, 70, 4},
                              {kHelpEnd, 0, 0}};
    const HelpRow row{items, c.capAfter ? 3 : 2};
    const HelpDescription help{&row, 1};
    helpBarSet(bar, &help);
    g_told.clear();
    widgetRedraw(bar);
    std::vector<TextFit> fits;
    for (const Told& t : g_told) {
      fits.push_back(t.fit);
      EXPECT_EQ(t.text, "Select");
      EXPECT_EQ(t.widget, bar);
    }
    EXPECT_EQ(fits, c.expected);
    // Cleared because `items`, `row` and `help` are locals of this iteration and would dangle in
    // the next.
    helpBarSet(bar, nullptr);
  }
}

TEST_F(TextFitHookTest, NothingIsToldWithoutAHook) {
  // The fixture's hook is removed even though this label (60x10) would be reported as cut.
  drawSetTextFitHook(nullptr);
  WidgetContainer* w = window({100, 100, 300, 80});
  Label* label = own(labelNew(u"A rather long caption for this label"));
  widgetResize(label, 60, 10);
  containerAddChild(w, label, 4, 4);
  widgetRedraw(label);
  EXPECT_TRUE(g_told.empty());
}

}  // namespace
