// The settings pages write the configuration record: each row lands in its field of the record file,
// the cancel keys leave it, the PIN change keeps its rules, and the parental limits reach the
// decision TV control takes.
#include "app/menus/parental_control.h"
#include "app/menus/settings_pages.h"
#include "gui/core/keys.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/pin.h"
#include "store/channels/records.h"
#include "unit/menus/menus_fixture.h"

namespace {

class Settings : public MenusTest {};

// Creates a W, shows and focuses it on the desktop and returns its form. It returns null when the
// window is not created or not shown, and callers turn that into a failed assertion.
template <class W>
InputTable* openForm() {
  W* w = object_create<W>();
  if (!w || !desktopShowAndFocus(desktopGet(), w)) return nullptr;
  return w->form;
}

TEST_F(Settings, RowsLandInTheirConfigurationFields) {
  // Each case opens one page, sets the form rows in choices, then presses the extra keys and the
  // closing key. It then expects no window to be left and the width-bit field at offset of the
  // configuration file to hold stored.
  struct Case {
    const char* name;
    InputTable* (*open)();
    std::vector<std::pair<int32_t, int32_t>> choices;  // form row, value
    intptr_t key;
    size_t offset;
    int width;
    uint32_t stored;
    std::vector<intptr_t> presses = {};  // keys before the closing one
  };
  // These are pointers to openForm instantiations, so one case table covers all four pages.
  auto osd = openForm<OSDSettingsDialog>;
  auto tv = openForm<TVSettingsDialog>;
  auto rec = openForm<RecordingSettings>;
  auto parental = openForm<ParentalControl>;
  // The OSD, TV and recording pages keep the value of a newly created file when cancelled: OSD
  // time-out 7 with EXIT reads 3, and TV standard 2 with BACK reads 0. On the parental page, BACK,
  // EXIT and MENU each store the chosen value.
  const Case cases[] = {
      {"OSD transparency", osd, {{0, 40}}, kKeyOk, 176, 32, 40},
      {"OSD display mode", osd, {{1, 2}}, kKeyOk, 30, 8, 2},
      {"OSD time-out", osd, {{2, 7}}, kKeyOk, 29, 8, 7},
      {"OSD time-out, EXIT", osd, {{2, 7}}, kKeyExit, 29, 8, 3},
      {"OSD renumber", osd, {{3, 1}}, kKeyOk, 96, 32, 1},
      {"OSD renumber turns LCN off", osd, {}, kKeyOk, 84, 32, 0, {kKeyDown, kKeyDown, kKeyDown, kKeyRight}},
      {"OSD LCN turns renumber off",
       osd,
       {},
       kKeyOk,
       96,
       32,
       0,
       {kKeyDown, kKeyDown, kKeyDown, kKeyRight, kKeyDown, kKeyRight}},
      {"TV standard", tv, {{0, 2}}, kKeyOk, 20, 8, 2},
      {"TV aspect ratio", tv, {{1, 1}}, kKeyOk, 21, 8, 1},
      {"TV output", tv, {{2, 3}}, kKeyOk, 22, 8, 3},
      {"TV 4:3 display", tv, {{1, 0}, {4, 1}}, kKeyOk, 24, 8, 1},
      {"TV screen format", tv, {{5, 3}}, kKeyOk, 25, 8, 3},
      {"TV SCART mode", tv, {{6, 1}}, kKeyOk, 26, 8, 1},
      {"TV standby fixed", tv, {}, kKeyOk, 27, 8, 1},
      {"TV standard, BACK", tv, {{0, 2}}, kKeyBack, 20, 8, 0},
      {"recording duration", rec, {{0, 7200}}, kKeyOk, 44, 32, 7200},
      {"start margin", rec, {{3, 10}}, kKeyOk, 120, 32, 10},
      {"end margin", rec, {{4, 30}}, kKeyOk, 124, 32, 30},
      {"disk option", rec, {{5, 1}}, kKeyOk, 132, 32, 1},
      {"end margin, EXIT", rec, {{4, 30}}, kKeyExit, 124, 32, 0},
      {"recordings lock", parental, {{0, 1}}, kKeyBack, 40, 8, 1},
      {"channel lock", parental, {{1, 1}}, kKeyExit, 41, 8, 1},
      {"rating limit", parental, {{2, 4}}, kKeyMenu, 116, 32, 4},
      {"recording, timer, guide lock", parental, {{3, 1}}, kKeyOk, 42, 8, 1},
      {"multifeed lock", parental, {{4, 1}}, kKeyBack, 43, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing the repositories and deleting the file starts each case from a newly created
    // configuration, so one case's stored value cannot carry into the next.
    repositoryCloseAll();
    std::filesystem::remove(root->root() / "data/Configuration.dat");
    InputTable* form = c.open();
    ASSERT_TRUE(form);
    for (auto [row, value] : c.choices) ASSERT_TRUE(formSelectOption(form, row, value));
    for (intptr_t key : c.presses) keys({key});
    keys({c.key});
    EXPECT_EQ(top(), "");
    EXPECT_EQ(fieldAt(storedBytes(), c.offset, c.width), c.stored);
  }
}

// Checked against a stored PIN of 1234, the result is 0 on success or the id of the message to
// show. A three-digit PIN, current or new, gives STR_WRONG_PIN; a third entry that differs from
// the second gives STR_PINS_DIFFER.
TEST_F(Settings, PinChangeRules) {
  struct Case {
    const char16_t *current, *next, *again;
    int32_t result;
  } cases[] = {
      {u"1234", u"4321", u"4321", 0},
      {u"1235", u"4321", u"4321", STR_WRONG_PIN},
      {u"123", u"4321", u"4321", STR_WRONG_PIN},
      {u"1234", u"432", u"432", STR_WRONG_PIN},  // a malformed new PIN reads as a wrong one
      {u"1234", u"4321", u"4322", STR_PINS_DIFFER},
      {u"1234", u"4321", u"432", STR_PINS_DIFFER},
      {u"9999", u"4321", u"4321", STR_WRONG_PIN},  // the master code changes nothing
  };
  for (const Case& c : cases) {
    // Narrows the first four char16_t units of current to char; for u"123" the fourth unit is its
    // terminating zero.
    SCOPED_TRACE(std::string(c.current, c.current + 4));
    EXPECT_EQ(pinChangeCheck(c.current, c.next, c.again, 1234), c.result);
  }
}

// Types digits into the three fields with Down between them, then presses OK. A newly created file
// holds 0 at offset 36, so 0000 is the current PIN. A success stores 4321 and closes the dialog; a
// failure shows a MessagePrompt and leaves 0.
TEST_F(Settings, PinChangeThroughTheDialog) {
  struct Case {
    const char* current;
    const char* next;
    const char* again;
    uint32_t stored;
    const char* top;
  } cases[] = {
      {"0000", "4321", "4321", 4321, ""},
      {"0000", "4321", "4322", 0, "MessagePrompt"},
      {"0001", "4321", "4321", 0, "MessagePrompt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " " + c.next + " " + c.again);
    repositoryCloseAll();
    std::filesystem::remove(root->root() / "data/Configuration.dat");
    ASSERT_TRUE(open<ChangePasswordDialog>());
    type(c.current);
    keys({kKeyDown});
    type(c.next);
    keys({kKeyDown});
    type(c.again);
    keys({kKeyOk});
    EXPECT_EQ(top(), c.top);
    EXPECT_EQ(fieldAt(storedBytes(), 36, 32), c.stored);
    // OK returns from the message to the dialog and EXIT closes it, so every case ends with no
    // window.
    if (top() == "MessagePrompt") {
      keys({kKeyOk});
      EXPECT_EQ(top(), "ChangePasswordDialog");
      keys({kKeyExit});
    }
    EXPECT_EQ(top(), "");
  }
}

// These set what the currentRating hook reports: the rating, and whether a programme is there at
// all.
uint8_t g_rating = 0;
bool g_hasProgramme = false;

// Each case stores the limit in row 2 and the channel lock in row 1 with BACK, then asks
// isProgrammeBlocked about a new channel whose flag0 is set when locked. In the case names, each
// rating stands for the age three above it: limit 2 blocks rating 7 (age 10) and passes 3 (age 6).
// Limit 1 blocks even with no programme.
TEST_F(Settings, ParentalLimitsReachTheDecision) {
  ConfigHooks hooks;
  hooks.currentRating = [](const Channel*, uint8_t* rating) {
    *rating = g_rating;
    return g_hasProgramme;
  };
  configSetHooks(hooks);
  struct Case {
    const char* name;
    int32_t limit, channelLock;
    bool locked, programme;
    uint8_t rating;
    bool blocked;
  } cases[] = {
      {"no limit", 0, 0, false, true, 15, false},
      {"lock everything", 1, 0, false, false, 0, true},
      {"above 6: age 10", 2, 0, false, true, 7, true},
      {"above 6: age 6", 2, 0, false, true, 3, false},
      {"above 12: age 13", 3, 0, false, true, 10, true},
      {"above 17: age 18", 4, 0, false, true, 15, true},
      {"above 17: age 17", 4, 0, false, true, 14, false},
      {"raw rating 31", 5, 0, false, true, 31, true},
      {"locked channel, lock on", 0, 1, true, false, 0, true},
      {"locked channel, lock off", 0, 0, true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParentalControl* w = open<ParentalControl>();
    ASSERT_TRUE(w);
    ASSERT_TRUE(formSelectOption(w->form, 2, c.limit));
    ASSERT_TRUE(formSelectOption(w->form, 1, c.channelLock));
    keys({kKeyBack});
    EXPECT_EQ(top(), "");
    Channel* channel = recordNew<Channel>(1);
    channel->flag0 = c.locked;
    g_rating = c.rating;
    g_hasProgramme = c.programme;
    EXPECT_EQ(isProgrammeBlocked(channel), c.blocked);
    object_delete(channel);
  }
  // Clears the rating hook so later tests do not read these globals.
  configSetHooks({});
}

// A change of a parental row asks for the PIN first; once given, the keys change the rows.
TEST_F(Settings, ParentalRowsAskForThePinFirst) {
  ParentalControl* w = open<ParentalControl>();
  ASSERT_TRUE(w);
  // The page starts with the PIN required, so the first Right leaves row 0 at 0. After
  // pinSetRequired(0), the same key moves it to 1.
  EXPECT_EQ(pinRequired(), 1);
  keys({kKeyRight});
  int32_t value = -1;
  formRowValue(w->form, 0, &value);
  EXPECT_EQ(value, 0);  // nobody answered the request in this test
  pinSetRequired(0);
  keys({kKeyRight});
  formRowValue(w->form, 0, &value);
  EXPECT_EQ(value, 1);
  // Down from the last row goes to the PIN change item, OK there opens the dialog.
  keys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyOk});
  EXPECT_EQ(top(), "ChangePasswordDialog");
  // The first EXIT closes the PIN dialog and the second closes the page, which stores row 0's new
  // value.
  keys({kKeyExit});
  keys({kKeyExit});
  EXPECT_EQ(fieldAt(storedBytes(), 40, 8), 1u);  // the first choice, "On", stands for 1
}

}  // namespace

namespace {

// Every hook kind adds to g_applied[0]; the other elements stay zero.
int g_applied[kApplyKinds];
int g_osdBefore = -1, g_osdAfter = -1;

// A stored page hands the new record and the values it replaced to every apply hook; a cancelled
// page puts the values of the file into effect again.
TEST_F(Settings, StoredPagesReachTheApplyHooks) {
  // The same lambda goes on each kind and records the osdTime of the replaced record and the new
  // one.
  for (int kind = 0; kind < kApplyKinds; kind++)
    configSetApplyHook(ConfigApplyKind(kind), [](const Configuration* now, const Configuration* old) {
      g_osdBefore = old ? old->osdTime : -1;
      g_osdAfter = now->osdTime;
      g_applied[0]++;
    });
  struct Case {
    intptr_t key;
    int calls, before, after;
  } cases[] = {{kKeyOk, kApplyKinds, 3, 4}, {kKeyExit, kApplyKinds, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    g_applied[0] = 0;
    InputTable* form = openForm<OSDSettingsDialog>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(formSelectOption(form, 2, 4));
    keys({c.key});
    EXPECT_EQ(g_applied[0], c.calls);
    EXPECT_EQ(g_osdBefore, c.before);
    EXPECT_EQ(g_osdAfter, c.after);
  }
  for (int kind = 0; kind < kApplyKinds; kind++) configSetApplyHook(ConfigApplyKind(kind), nullptr);
}

}  // namespace

namespace {

// A configuration file that cannot be replaced: the page says so and stays open, and the values in
// effect stay those of the file.
TEST_F(Settings, AFailedStoreKeepsThePageOpenAndChangesNothing) {
  // configGet is called once so a record is in effect before the file goes; the reference is
  // dropped at once.
  RecordRef<Configuration> before = configGet();
  ASSERT_TRUE(before);
  before = RecordRef<Configuration>();
  const std::filesystem::path file = root->root() / "data/Configuration.dat";
  std::filesystem::remove(file);
  // Puts a non-empty directory where Configuration.dat was, so writing the record there fails.
  std::filesystem::create_directories(file / "blocked");
  InputTable* form = openForm<OSDSettingsDialog>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(formSelectOption(form, 2, 7));
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");
  keys({kKeyOk});
  EXPECT_EQ(top(), "OSDSettingsDialog");
  // Time-out 7 was chosen but not stored, so the record in effect still holds 3.
  EXPECT_EQ(configGet()->osdTime, 3);
  keys({kKeyExit});
  EXPECT_EQ(top(), "");
  // remove_all is needed because the path is now a non-empty directory.
  std::filesystem::remove_all(file);
}

}  // namespace
