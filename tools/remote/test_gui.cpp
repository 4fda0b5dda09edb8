/*
 * Opens fixed test windows of the GUI toolkit on request. testGui_open calls eventManagerGet,
 * takes the GUI lock, dispatches by name to a builder, and returns whether the window was made and
 * shown. Most builders create a TestScreen with screenHandler, lay out one or more controls and
 * show it focused; the prompts and the time dialog are shown directly instead. Callbacks print
 * answers through report. The digit-bar case installs a static channel list and a one-pixel
 * container that passes keys to the bar first, and "table" is handed to testTable_open.
 */
#include "test_gui.h"

#include <cstdio>
#include <map>
#include <vector>

#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/label.h"
#include "gui/widgets/spin_group.h"
#include "gui/windows/app_window.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/digit_bar.h"
#include "gui/windows/input_dialogs.h"
#include "gui/windows/layout.h"
#include "gui/windows/menu.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/scrollable_menu.h"
#include "runtime/time/mjd.h"
#include "test_table.h"

namespace {

// Flushes after every line so a script reading standard output sees it at once.
void report(const std::string& line) {
  std::printf("[test-gui] %s\n", line.c_str());
  std::fflush(stdout);
}

// A screen of the test program: its own controls go with it; EXIT closes it; when it holds a
// channel-number bar, the bar sees the keys first, as the viewing state hands them on.
class TestScreen : public ApplicationWindow {
 public:
  ORB_CLASS(TestScreen, 263, ApplicationWindow)
  static void classDestroy(Object* self) {
    auto* s = static_cast<TestScreen*>(self);
    // Destroys every child except the help bar, which this teardown skips.
    for (uint32_t serial : containerChildSerials(s)) {
      Widget* child = containerFindChild(s, serial);
      if (child != reinterpret_cast<Widget*>(s->helpBar)) widgetDestroy(child);
    }
  }
  std::string caption;
  std::string shownText() const override { return caption; }
};

int screenHandler(EventListener* self, const UiEvent* event) {
  // On an EXIT press the screen is not destroyed here: a kEventDestroyWindow event carrying this
  // screen is posted and the key is consumed. Any other event goes to the normal container
  // handling.
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && isExitKey(event->p[0])) {
    EventPayload payload;
    payload.word[0] = reinterpret_cast<intptr_t>(self);
    eventPost(nullptr, kEventDestroyWindow, &payload);
    return 1;
  }
  return containerHandleEvent(self, event);
}

TestScreen* newScreen(const std::string& caption) {
  TestScreen* s = object_create<TestScreen>();
  if (!s) return nullptr;
  // Set after creation, so every screen built by newScreen closes on EXIT through screenHandler.
  s->handleEvent = screenHandler;
  s->caption = caption;
  return s;
}

// Shows the screen with `w` alone in its middle, focused.
bool showCentred(TestScreen* s, Widget* w) {
  // One row holding one centred cell; the layout is applied before focus is set and the screen is
  // shown.
  TableLayout* layout = layoutCreate(s);
  rowAddCell(layoutAddRow(layout, kLayoutCentre, kLayoutCentre), w, kLayoutCentre, kLayoutCentre);
  layoutApply(layout, s, kLayoutCentre, kLayoutCentre);
  containerSetFocusChild(s, w);
  return desktopShowAndFocus(desktopGet(), s);
}

void menuActivated(Menu* menu, int32_t cursor, void*) {
  // Prints both the callback's cursor argument and the menu's own cursor so a script can compare
  // them.
  report("menu activated " + std::to_string(cursor) + " value " + std::to_string(menuCursor(menu)));
}

// Every caption a test screen shows is a text of the menu language, as on every screen.
const MenuEntry kMenuEntries[] = {
    {1, 0, STR_MENU_CHANNEL_MANAGER, nullptr, 0}, {2, 0, STR_GUIDE_TITLE, nullptr, 0},
    {3, 0, STR_MENU_TIMERS, nullptr, 0},          {4, 0, STR_MENU_RECORDINGS, nullptr, 0},
    {5, 0, STR_MENU_SYSTEM_SETTINGS, nullptr, 0}, {6, 0, STR_MENU_INSTALLATION, nullptr, 0},
};

bool openMenu() {
  TestScreen* s = newScreen("Main menu");
  if (!s) return false;
  MenuRecord r;
  // Must match the six entries of kMenuEntries.
  r.count = 6;
  r.width = 400;
  r.entries = kMenuEntries;
  r.activated = menuActivated;
  Menu* menu = menuNew(&r);
  if (!menu) return widgetDestroy(s), false;
  menuDisable(menu, 2);  // no disk for timers in this test
  // Entry 3 is hidden while entry 2 is only disabled, so scripts meet both states.
  menuSetHidden(menu, 3);
  return showCentred(s, menu);
}

const MenuEntry kPolarisations[] = {
    {0, 0, STR_INST_HORIZONTAL, nullptr, 0}, {1, 0, STR_INST_VERTICAL, nullptr, 0}, {2, 0, STR_INST_AUTO, nullptr, 0}};
const MenuEntry kLanguages[] = {{0, 0, STR_LANGUAGE_ENGLISH, nullptr, 0},
                                {1, 0, STR_LANGUAGE_GERMAN, nullptr, 0},
                                {2, 0, STR_LANGUAGE_FRENCH, nullptr, 0}};

void comboChosen(ComboBox* combo, int32_t value, void*) {
  report("combo " + combo->shownText() + " value " + std::to_string(value));
}

bool openCombo() {
  TestScreen* s = newScreen("Antenna");
  if (!s) return false;
  TableLayout* layout = layoutCreate(s);
  ComboBox* previous = nullptr;
  // Two rows, each a caption label followed by a three-option combo. The first combo receives
  // focus, and each later one is linked vertically to the one before it.
  for (auto [caption, options] :
       {std::pair{STR_INST_POLARISATION, kPolarisations}, std::pair{STR_MENU_LANGUAGE, kLanguages}}) {
    ComboRecord r;
    r.width = 260;
    r.count = 3;
    r.options = options;
    r.selected = comboChosen;
    ComboBox* combo = comboNew(&r);
    Label* label = labelNew(resString(caption));
    // If either part fails, the combo, the label and the screen are destroyed and false is
    // returned.
    if (!combo || !label) return widgetDestroy(combo), widgetDestroy(label), widgetDestroy(s), false;
    widgetResize(label, 200, 32);
    RowLayout* row = layoutAddRow(layout, kLayoutCentre, kLayoutStart);
    rowAddCell(row, label, kLayoutStart, kLayoutCentre);
    rowAddCell(row, combo, kLayoutStart, kLayoutCentre);
    if (previous)
      widgetLinkVertical(previous, combo);
    else
      containerSetFocusChild(s, combo);
    previous = combo;
  }
  layoutApply(layout, s, kLayoutCentre, kLayoutStart);
  return desktopShowAndFocus(desktopGet(), s);
}

void promptAnswered(MessagePrompt*, int32_t answer, void*) { report("prompt answered " + std::to_string(answer)); }

bool openPrompt(bool timeOut) {
  PromptRecord r;
  // timeOut picks both the question and the button set: the record question with yes/no, or the
  // save question with OK/Cancel.
  r.text = resString(timeOut ? STR_TIMER_ASK_RECORD : STR_SAVE_CHANGES);
  r.callback = promptAnswered;
  r.type = timeOut ? kPromptYesNo : kPromptOkCancel;
  MessagePrompt* p = promptCreate(&r, 0);
  if (!p) return false;
  if (timeOut) promptSetTimeout(p, 3, 1);
  return desktopShowAndFocus(desktopGet(), p);
}

void timeAnswered(Dialog* d, int32_t answer, void*) {
  auto* t = static_cast<TimeInputDialog*>(d);
  const Date date = date_fromMjd(timeDialogDate(t));
  const int32_t s = timeDialogTime(t);
  char text[64];
  // Seconds of the day split into h:m:s. For example, 3725 gives 3725/3600 = 1, 3725/60%60 = 2 and
  // 3725%60 = 5, printed as 01:02:05.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, s / 3600,
                s / 60 % 60, s % 60);
  report("time dialog answered " + std::to_string(answer) + ": " + text);
}

bool openTime() {
  DialogRecord r;
  r.titleId = STR_MENU_TIME_AND_DATE;
  r.helpHeight = 34;
  r.callback = timeAnswered;
  TimeInputDialog* d = timeDialogNew(&r);
  if (!d) return false;
  // The day number is converted to seconds, then 20 h 15 min (72900 s) is added. The same value
  // sets both the date and the time fields.
  const int64_t when = int64_t(time_fromMjd(date_toMjd(24, 12, 2026))) + 20 * 3600 + 15 * 60;
  timeDialogSetDate(d, when);
  timeDialogSetTime(d, when);
  return desktopShowAndFocus(desktopGet(), d);
}

void listActivated(ScrollableMenu* list, int32_t cursor, void*) {
  report("list activated " + std::to_string(cursor) + " value " + std::to_string(smenuCursor(list)));
}

bool openList() {
  // Static, so the c_str pointers stored in entries stay valid after this function returns.
  static const std::u16string names[] = {u"Astra 19.2E", u"Hotbird 13E", u"Astra 28.2E",  u"Eutelsat 9E",
                                         u"Thor 0.8W",   u"Amos 4W",     u"Hispasat 30W", u"Turksat 42E",
                                         u"Badr 26E",    u"Eutelsat 16E"};
  MenuEntry entries[20];
  // Twenty entries repeat the ten names twice, with values 100 to 119 and no string id, giving
  // more rows than the 8 visible ones.
  for (int i = 0; i < 20; i++) entries[i] = {100 + i, 0, 0, names[i % 10].c_str(), 0};
  TestScreen* s = newScreen("Satellites");
  if (!s) return false;
  ScrollableMenuRecord r;
  r.count = 20;
  r.width = 360;
  r.entries = entries;
  r.activated = listActivated;
  // The cursor starts at entry 15, past the first 8 visible rows.
  r.cursor = 15;
  r.visibleRows = 8;
  ScrollableMenu* list = smenuNew(&r);
  if (!list) return widgetDestroy(s), false;
  return showCentred(s, list);
}

// TV control's part for the bar: a short channel list.
class ScriptChannels : public DigitBarChannels {
 public:
  std::vector<int32_t> numbers{1, 2, 3, 7, 12, 120, 121, 250};
  // Prefix match on the decimal text: "12" finds 12, 120 and 121, and an empty string matches
  // every number.
  std::vector<int32_t> numbersBeginningWith(const std::string& digits) override {
    std::vector<int32_t> found;
    for (int32_t n : numbers)
      if (std::to_string(n).rfind(digits, 0) == 0) found.push_back(n);
    return found;
  }
  // Reports and returns true only for a number in the list; anything else is reported as missing.
  bool selectNumber(int32_t number) override {
    for (int32_t n : numbers)
      if (n == number) {
        report("channel " + std::to_string(number) + " selected");
        return true;
      }
    report("no channel " + std::to_string(number));
    return false;
  }
  // Name search returns nothing and selection by serial does nothing.
  std::vector<Found> namesContaining(const std::u16string&) override { return {}; }
  void selectChannel(uint32_t) override {}
};

// The viewing screen: nothing to see, it hands every key to the bar.
class TestTv : public WidgetContainer {
 public:
  ORB_CLASS(TestTv, 262, WidgetContainer)
  static void classDestroy(Object* self) { widgetDestroy(static_cast<TestTv*>(self)->bar); }
  std::string shownText() const override { return "TV"; }
  DigitBar* bar = nullptr;
};

int tvHandler(EventListener* self, const UiEvent* event) {
  auto* tv = static_cast<TestTv*>(self);
  // The bar sees every key first. Only keys it does not take reach screenHandler, which still
  // closes the screen on EXIT.
  if (event->kind == kEventKey && tv->bar && listenerHandle(tv->bar, event)) return 1;
  return screenHandler(self, event);
}

bool openDigitBar() {
  // Static so the list outlives this call while the bar keeps using it.
  static ScriptChannels channels;
  digitBarSetChannels(&channels);
  HandleEvent handler = tvHandler;
  TestTv* tv = object_create<TestTv>(&handler);
  if (!tv) return false;
  // A one-pixel container attached to the desktop by hand, before the bar exists.
  widgetSetBounds(tv, 0, 0, 1, 1);
  containerAttach(desktopGet(), tv);
  if (!(tv->bar = digitBarNew(3))) return widgetDestroy(tv), false;
  return desktopShowAndFocus(desktopGet(), tv);
}

}  // namespace

const char* testGui_names() { return "menu, list, combo, prompt-timeout, prompt-ok, time, digit-bar, table"; }

bool testGui_knows(const std::string& what) {
  // Must name the same windows as testGui_names and the branches of testGui_open.
  for (const char* name : {"menu", "list", "combo", "prompt-timeout", "prompt-ok", "time", "digit-bar", "table"})
    if (what == name) return true;
  return false;
}

bool testGui_open(const std::string& what) {
  eventManagerGet();
  GuiLockGuard lock;
  if (what == "menu") return openMenu();
  if (what == "combo") return openCombo();
  if (what == "prompt-timeout") return openPrompt(true);
  if (what == "prompt-ok") return openPrompt(false);
  if (what == "time") return openTime();
  if (what == "list") return openList();
  if (what == "digit-bar") return openDigitBar();
  if (what == "table") return testTable_open();
  return false;
}
