// Application windows, dialogs, the layout of rows, and the text and time dialogs.
#include "gui/windows/dialog.h"

#include "graphics/draw/gc.h"
#include "gui/core/live_objects.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/spin_group.h"
#include "gui/windows/app_window.h"
#include "gui/windows/input_dialogs.h"
#include "gui/windows/layout.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/pin_dialog.h"
#include "gui/windows/window_help.h"
#include "gui/windows/window_title.h"
#include "gui/windows/windows_text.h"
#include "runtime/pool.h"
#include "runtime/time/mjd.h"
#include "unit/windows/windows_fixture.h"

namespace {

std::vector<int32_t> g_closes;
std::u16string g_text;
void closed(Dialog* d, int32_t answer, void*) {
  g_closes.push_back(answer);
  if (auto* t = object_as<TextInputDialog>(d)) g_text = inputText(t->input);
}

class Windows : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_closes.clear();
    g_text.clear();
  }
  DialogRecord record(int32_t exitCloses = 1) {
    DialogRecord r;
    r.titleText = u"Rename";
    r.width = 300;
    r.height = 200;
    r.helpHeight = 34;
    r.exitCloses = exitCloses;
    r.callback = closed;
    return r;
  }
};

TEST_F(Windows, ApplicationWindowDefaultsAndPinFlag) {
  pinSetRequired(0);
  ApplicationWindow* w = keep(appWindowNew());
  EXPECT_EQ(pinRequired(), 1);
  desktopShowAndFocus(desktop, w);
  const Rect r = widgetRect(w);
  EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{64, 48, 592, 480}));
  const Rect help = widgetRect(w->helpBar);
  EXPECT_EQ((std::vector<int32_t>{help.x - r.x, help.y - r.y, help.width, help.height}),
            (std::vector<int32_t>{4, 422, 584, 54}));
  const Rect content = appContentRect(w);
  EXPECT_EQ((std::vector<int32_t>{content.x, content.y, content.width, content.height}),
            (std::vector<int32_t>{4, 4, 584, 410}));
  widgetResize(w, 400, 300);
  EXPECT_EQ(widgetRect(w->helpBar).y, r.y + 300 - 54 - 4);
  EXPECT_EQ(widgetRect(w->helpBar).width, 392);
}

TEST_F(Windows, PinRequestSkipsWhenAcceptedElseAsksTheWindows) {
  static int granted = -1;
  auto callback = [](void*, int32_t g, void*) { return granted = g, 7; };
  pinSetRequired(0);
  EXPECT_EQ(pinRequest(callback, nullptr, 1, 0, nullptr), 7);
  EXPECT_EQ(granted, 1);
  WidgetContainer* manager = window("manager", {0, 0, 10, 10}, 0xFF000000);
  journal().takes[manager->serial] = {kEventPinRequest};
  granted = -1;
  pinSetRequired(1);
  EXPECT_EQ(pinRequest(callback, nullptr, 1, 0, nullptr), 0);
  EXPECT_EQ(granted, -1);
  EXPECT_EQ(takeLines(), std::vector<std::string>{"manager 16"});
  pinDialogGone();
  EXPECT_EQ(takeLines(), std::vector<std::string>{"manager 17"});
}

// A widget's context draws with the theme's NORMAL font until a look chooses another.
TEST_F(Windows, WidgetContextCarriesTheNormalFont) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, 0xFF000000);
  GraphicsContext* gc = widgetContext(w);
  ASSERT_NE(gc, nullptr);
  EXPECT_NE(gc->font, nullptr);
  EXPECT_EQ(gc->font, themeFont(kFontNormal));
  gc_free(gc);
}

TEST_F(Windows, DialogClosesOnOkAndExitOrPassesExitOn) {
  Dialog* d = keep(dialogNew(nullptr));
  EXPECT_EQ(d, nullptr);
  for (intptr_t key : {10, 27, 3860}) {
    DialogRecord r = record();
    d = keep(dialogNew(&r));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(windowsUtf8(d->title->text()), "Rename");
    desktopShowAndFocus(desktop, d);
    const uint32_t serial = d->serial;
    EXPECT_EQ(press(key), 1);
    EXPECT_EQ(live_find(serial), nullptr);
  }
  EXPECT_EQ(g_closes, (std::vector<int32_t>{1, 0, 0}));

  // EXIT not closing: it goes on to the control with the focus.
  DialogRecord r = record(0);
  d = keep(dialogNew(&r));
  Widget* field = control("field", d, {20, 60, 100, 32}, 0xFF00FF00);
  containerSetFocusChild(d, field);
  desktopShowAndFocus(desktop, d);
  takeLines();
  EXPECT_EQ(press(27), 0);
  EXPECT_EQ(takeLines(), std::vector<std::string>{"field 1 27 401"});
  EXPECT_TRUE(widgetIsShown(d));
  // Geometry: title at 8, 8; help at the bottom; content between.
  const Rect box = widgetRect(d), content = dialogContentRect(d);
  const int32_t th = titleHeight(d->title);
  EXPECT_EQ(widgetRect(d->title).y - box.y, 8);
  EXPECT_EQ(widgetRect(d->helpBar).y - box.y, 200 - 34 - 8);
  EXPECT_EQ(content.y - box.y, th + 16);
  EXPECT_EQ(content.height, 200 - 34 - th - 32);
  dialogFitContent(d, 100, 50);
  EXPECT_EQ(widgetRect(d).height, th + 34 + 50 + 32);
  EXPECT_EQ(widgetRect(d->helpBar).y - widgetRect(d).y, widgetRect(d).height - 34 - 8);
}

// One left, one centre and one right cell: the centre one stands in the middle of the row whatever
// the widths of the others; a layout too big for the container makes it grow.
TEST_F(Windows, LayoutPlacesCellsByAlignmentAndGrowsTheContainer) {
  WidgetContainer* c = window("form", {0, 0, 300, 100}, 0xFF101010);
  c->insets[0] = c->insets[1] = c->insets[2] = c->insets[3] = 10;
  Widget* left = control("left", c, {0, 0, 40, 20}, 1);
  Widget* centre = control("centre", c, {0, 0, 60, 20}, 2);
  Widget* right = control("right", c, {0, 0, 100, 30}, 3);
  Widget* wide = control("wide", c, {0, 0, 400, 20}, 4);
  for (Widget* w : {left, centre, right, wide}) containerRemoveChild(c, w);
  TableLayout* layout = layoutCreate(c);
  RowLayout* bottom = layoutAddRow(layout, kLayoutStart, kLayoutEnd);
  RowLayout* top = layoutAddRow(layout, kLayoutCentre, kLayoutStart);
  rowAddCell(top, right, kLayoutEnd, kLayoutCentre);
  rowAddCell(top, left, kLayoutStart, kLayoutStart);
  rowAddCell(top, centre, kLayoutCentre, kLayoutEnd);
  rowAddCell(bottom, wide, kLayoutStart, kLayoutStart);
  layoutApply(layout, c, kLayoutStart, kLayoutStart);

  const Rect box = widgetRect(c);
  EXPECT_EQ(box.width, 10 + 400 + 10);
  EXPECT_EQ(box.height, 100);  // 10 + (30 + 4) + (20 + 4) + 10 fits
  const auto at = [&](Widget* w) {
    const Rect r = widgetRect(w);
    return std::vector<int32_t>{r.x - box.x, r.y - box.y};
  };
  // The top row (the widest row is 400) is 40 + 60 + 100 + 4 gaps = 208 wide, centred: x 96.
  EXPECT_EQ(at(left), (std::vector<int32_t>{10 + 96, 10 + 2}));
  EXPECT_EQ(at(centre)[0] + 30, 10 + 96 + 104);  // its middle is the row's middle
  EXPECT_EQ(at(centre)[1], 10 + 34 - 20 - 2);
  EXPECT_EQ(at(right), (std::vector<int32_t>{10 + 96 + 208 - 100, 10 + 2}));
  EXPECT_EQ(at(wide), (std::vector<int32_t>{10, 10 + 34 + 2}));
}

TEST_F(Windows, TextDialogEditsItsLineAndShowsItsOwnHelp) {
  TextInputRecord r{record(), {u"BBC", kInputAny, 8, 0}};
  TextInputDialog* d = keep(textDialogNew(&r));
  ASSERT_NE(d, nullptr);
  desktopShowAndFocus(desktop, d);
  EXPECT_EQ(desktopFocus(desktop), d->input);
  EXPECT_EQ(d->helpBar->help, &kTextInputHelp);
  for (int i = 0; i < 3; i++) press(39);
  press(8);
  press('2');
  press(10);
  EXPECT_EQ(g_closes, std::vector<int32_t>{1});
  EXPECT_EQ(g_text, u"BB2");
}

TEST_F(Windows, TimeDialogReadsBackWhatWasSetAndLinksDateToTime) {
  EXPECT_EQ(timeDialogDateStyle(0), 1);
  EXPECT_EQ(timeDialogDateStyle(1), 3);
  EXPECT_EQ(timeDialogDateStyle(5), 0);
  DialogRecord r = record();
  r.width = 0;
  r.height = 0;
  TimeInputDialog* d = keep(timeDialogNew(&r));
  ASSERT_NE(d, nullptr);
  const int64_t when = int64_t(time_fromMjd(date_toMjd(24, 12, 2026))) + 3725;
  timeDialogSetDate(d, when);
  timeDialogSetTime(d, when);
  EXPECT_EQ(timeDialogTime(d), 3725);
  EXPECT_EQ(timeDialogDate(d), date_toMjd(24, 12, 2026));
  EXPECT_EQ(d->date->shownText(), "24-Dec-2026");
  desktopShowAndFocus(desktop, d);
  // The date stands left of the time in one row inside the dialog, which grew to hold both.
  EXPECT_LT(widgetRect(d->date).x, widgetRect(d->time).x);
  EXPECT_GE(widgetRect(d).width, widgetRect(d->date).width + widgetRect(d->time).width);
  // Neither group touches the frame: a margin inside it on both sides.
  const Rect inner = dialogContentRect(d);
  EXPECT_GE(widgetRect(d->date).x - inner.x, 8);
  EXPECT_GE(inner.x + inner.width - (widgetRect(d->time).x + widgetRect(d->time).width), 8);
  EXPECT_EQ(widgetParent(desktopFocus(desktop)), d->date);
  for (int i = 0; i < 8; i++) press(39);
  EXPECT_EQ(widgetParent(desktopFocus(desktop)), d->time);
  press(27);
  EXPECT_EQ(g_closes, std::vector<int32_t>{0});
}

// The date and time groups are windows of the desktop as well as the dialog's children: whichever goes
// first, the desktop lists none of them afterwards and nothing is destroyed twice.
TEST_F(Windows, TimeDialogGroupsLeaveTheDesktopWhicheverIsDestroyedFirst) {
  for (bool groupFirst : {false, true}) {
    SCOPED_TRACE(groupFirst ? "group first" : "dialog first");
    DialogRecord r = record();
    TimeInputDialog* d = keep(timeDialogNew(&r));
    ASSERT_NE(d, nullptr);
    desktopShowAndFocus(desktop, d);
    const uint32_t date = d->date->serial, time = d->time->serial;
    if (groupFirst) widgetDestroy(d->date);
    widgetDestroy(d);
    EXPECT_EQ(live_find(date), nullptr);
    EXPECT_EQ(live_find(time), nullptr);
    EXPECT_EQ(containerChildSerials(desktop), std::vector<uint32_t>{});
  }
}

}  // namespace

namespace {

// Every window built and closed again gives back what it took from the application's pools. The
// first round builds the shared looks, which live on: the second round is measured.
TEST_F(Windows, ClosedWindowsGiveBackTheirMemory) {
  const auto round = [&] {
    ApplicationWindow* app = appWindowNew();
    desktopShowAndFocus(desktop, app);
    widgetDestroy(app);
    DialogRecord r = record();
    desktopShowAndFocus(desktop, dialogNew(&r));
    press(10);
    TextInputRecord t{record(), {u"abc", kInputAny, 8, 0}};
    desktopShowAndFocus(desktop, textDialogNew(&t));
    press(27);
    DialogRecord d = record();
    desktopShowAndFocus(desktop, timeDialogNew(&d));
    press(10);
    PromptRecord p;
    p.text = u"Really?";
    p.type = kPromptYesNoRed;
    MessagePrompt* prompt = promptCreate(&p, 0);
    promptSetTimeout(prompt, 1, 2);
    desktopShowAndFocus(desktop, prompt);
    cycles(10);
  };
  round();
  const int pools[] = {POOL_FTA_APPLICATION, POOL_FTA_APPLICATION_ARRAY, POOL_FTA_APPLICATION_OBJECT};
  std::vector<int64_t> before;
  for (int pool : pools) before.push_back(pool_stats(pool).bytesInUse);
  round();
  for (size_t i = 0; i < std::size(pools); i++)
    EXPECT_EQ(pool_stats(pools[i]).bytesInUse, before[i]) << pool_name(pools[i]);
  EXPECT_EQ(g_closes, (std::vector<int32_t>{1, 0, 1, 1, 0, 1}));
}

}  // namespace

namespace {

int g_granted = -1;
int grant(void*, int32_t granted, void*) { return g_granted = granted; }
int checkPin(const char16_t* pin) { return std::u16string(pin) == u"1234"; }

// A wrong PIN is told and, with retry, asked again; the right one runs the request and is not asked
// again until an application window is built.
TEST_F(Windows, PinDialogChecksFourDigitsAndRetries) {
  g_granted = -1;
  pinSetDefaultChecker(checkPin);
  pinSetRequired(1);
  PinRequest request{grant, nullptr, 1, 1, 0, nullptr};
  TextInputDialog* d = keep(pinDialogOpen(&request));
  ASSERT_NE(d, nullptr);
  const Rect box = widgetRect(d);
  EXPECT_EQ(box.x, (720 - kPinDialogWidth) / 2);
  EXPECT_EQ(box.y % 16, 0);
  EXPECT_EQ(windowsUtf8(d->title->text()), "Enter PIN");
  for (char c : std::string("1235")) press(c);
  EXPECT_EQ(d->input->shownText(), "****");
  EXPECT_EQ(press(10), 1);
  ASSERT_TRUE(object_as<MessagePrompt>(desktopFocus(desktop)));
  EXPECT_EQ(desktopFocus(desktop)->shownText(), "Wrong or invalid PIN");
  EXPECT_EQ(g_granted, -1);
  press(10);  // the message goes, the dialog is asked again
  EXPECT_EQ(desktopFocus(desktop), d->input);
  EXPECT_EQ(inputText(d->input), std::u16string());
  for (char c : std::string("1234")) press(c);
  const uint32_t serial = d->serial;
  press(10);
  EXPECT_EQ(g_granted, 1);
  EXPECT_EQ(live_find(serial), nullptr);
  EXPECT_EQ(pinRequired(), 0);
  g_granted = -1;
  EXPECT_EQ(pinRequest(grant, nullptr, 1, 1, nullptr), 1);  // accepted: no dialog
  EXPECT_EQ(g_granted, 1);

  // Without retry a wrong PIN ends the request.
  request.retry = 0;
  d = keep(pinDialogOpen(&request));
  for (char c : std::string("9999")) press(c);
  const uint32_t second = d->serial;
  press(10);
  EXPECT_EQ(live_find(second), nullptr);
  EXPECT_EQ(pinRequired(), 1);
  ASSERT_TRUE(object_as<MessagePrompt>(desktopFocus(desktop)));
  press(10);  // the message goes too
  EXPECT_EQ(desktopTopWindow(desktop), nullptr);
  pinSetDefaultChecker(nullptr);
}

}  // namespace
