// The timer list over the timer file of a receiver root: which timers it lists and in which orders,
// the conflict marking, the editor's limits and results, and what closing saves, discards or merges
// with the scheduler's changes.
#include "app/managers/timer_manager.h"

#include <algorithm>

#include "app/install/edit_form.h"
#include "app/managers/edit_timer_dialog.h"
#include "app/managers/timer_man_provider.h"
#include "gui/tables/table_edit.h"
#include "gui/windows/pin.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_store.h"
#include "runtime/pool.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "unit/install/install_fixture.h"

namespace {

int64_t g_now = 1'799'500'000;
constexpr int64_t kOffset = 3600;

class TimerList : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
    // Channel names that sort differently from their numbers (100 is 1, 101 is 2, 200 is 3).
    for (auto [id, name] : {std::pair{100u, u"Zulu"}, {101u, u"Mike"}, {200u, u"Alpha"}}) {
      RecordRef<Channel> c = channelById(id);
      ASSERT_TRUE(c);
      c->name = name;
    }
    ASSERT_TRUE(channelSave(0));
    timersSetClock({[] { return g_now; }, [] { return kOffset; }});
    timerRegisterKind();
  }
  void TearDown() override {
    schedulerStop();  // a save wakes the scheduler
    timersSetClock({});
    InstallTest::TearDown();
  }
  static void add(uint32_t id, uint32_t kind, uint32_t channel, const char16_t* name, int64_t start, uint16_t duration,
                  uint16_t repeat = kRepeatOnce) {
    auto* t = recordNew<Timer>(id);
    t->kind = kind;
    t->channelId = channel;
    t->name = name;
    t->start = start;
    t->duration = duration;
    t->repeat = repeat;
    t->target = kTimerToDisk;
    ASSERT_EQ(timerAdd(t), 1);
  }
  // Three listed timers (1 at +3 h on 100 "Late", 2 at +1 h on 200 "Early", 3 at +2 h on 101 "Noon")
  // and a standby timer that the list must not show.
  void storeTimers() {
    add(1, kTimerRecordOrSwitch, 100, u"Late", g_now + 3 * 3600, 1800);
    add(2, kTimerRecordOrSwitch, 200, u"Early", g_now + 3600, 1800);
    add(3, kTimerRecordOrSwitch, 101, u"Noon", g_now + 2 * 3600, 1800, kRepeatDaily);
    add(4, kTimerStandby, 0, u"", g_now + 600, 0);
    ASSERT_EQ(timerSave(), 1);
  }
  TimerManager* open() {
    EXPECT_TRUE(timerManagerOpen());
    return static_cast<TimerManager*>(desktopTopWindow(desktop));
  }
  static std::vector<uint32_t> rowIds(TableDataProvider* p) {
    std::vector<uint32_t> ids;
    for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr)
      ids.push_back(providerRecordId(p, pos));
    return ids;
  }
  static std::vector<uint32_t> storedIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < 100; id++)
      if (TimerValues v; timerCopy(id, &v)) ids.push_back(id);
    return ids;
  }
  // The stored timers as the file holds them.
  void reloadTimers() {
    repositoryCloseAll();
    timerRegisterKind();
  }
};

TEST_F(TimerList, ListsUserTimersInEachSortOrder) {
  storeTimers();
  TimerManager* m = open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(rowIds(m->provider), (std::vector<uint32_t>{2, 3, 1}));  // opens sorted by start
  struct Case {
    int32_t sort;
    std::vector<uint32_t> ids;
  } cases[] = {
      {kTimerSortChannel, {1, 3, 2}},      // channel numbers 1, 2, 3
      {kTimerSortChannelName, {2, 3, 1}},  // Alpha, Mike, Zulu
      {kTimerSortName, {2, 1, 3}},         // Early, Late, Noon
      {kTimerSortStart, {2, 3, 1}},
  };
  for (const Case& c : cases) {
    timerManSort(m->provider, c.sort);
    EXPECT_EQ(rowIds(m->provider), c.ids) << c.sort;
  }
  // The cells of the first row by start: timer 2, "Early" on "Alpha", row 1, target disk.
  timerManSort(m->provider, kTimerSortStart);
  TablePos first = m->provider->first();
  const void* text = nullptr;
  int32_t number = 0;
  ASSERT_TRUE(m->provider->getValue(first, 0, kTimerColChannel, &text));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"Alpha");
  ASSERT_TRUE(m->provider->getValue(first, 0, kTimerColName, &text));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"Early");
  ASSERT_TRUE(m->provider->getNumber(first, 1, kTimerColRow, &number));
  EXPECT_EQ(number, 2);
  ASSERT_TRUE(m->provider->getNumber(first, 1, kTimerColRepeat, &number));
  EXPECT_EQ(number, kRepeatDaily);
  ASSERT_TRUE(m->provider->getNumber(first, 0, kTimerColTarget, &number));
  EXPECT_EQ(number, kTimerToDisk);
  // 2027-01-09 14:06:40 UTC is 15:06 local.
  const std::u16string line = timerInfoLine1(g_now + 3600, 1800);
  EXPECT_EQ(line.substr(line.size() - 11), u"15:06-15:36");
}

TEST_F(TimerList, OverlappingTimersAreMarked) {
  storeTimers();
  add(5, kTimerRecordOrSwitch, 100, u"Clash", g_now + 3600 + 600, 600);  // inside "Early"
  ASSERT_EQ(timerSave(), 1);
  TimerManager* m = open();
  ASSERT_NE(m, nullptr);
  for (TablePos pos = m->provider->first(); pos; pos = m->provider->hasNext(pos) ? m->provider->next(pos) : nullptr) {
    const uint32_t id = providerRecordId(m->provider, pos);
    EXPECT_EQ(timerManConflicts(m->provider, pos), id == 2 || id == 5) << id;
  }
}

// The editor keeps the end within its target's limits and moves a weekend Monday-to-Friday start.
TEST_F(TimerList, EditorLimitsAndShifts) {
  storeTimers();
  TimerManager* m = open();
  ASSERT_NE(m, nullptr);
  keys({kKeyColour3});
  ASSERT_EQ(top(), "EditTimerDialog");
  auto* d = static_cast<EditTimerDialog*>(desktopTopWindow(desktop));
  EXPECT_TRUE(d->isNew);
  const int64_t saturday = 1'799'525'700;  // 2027-01-09 20:15, local
  editTimerSetStart(d, saturday);
  editTimerSetTarget(d, kTimerToDisk);
  editTimerSetEnd(d, saturday + 5 * 3600);
  EXPECT_EQ(d->localEnd - d->localStart, 14400);
  editTimerSetTarget(d, kTimerSwitchOnly);
  editTimerSetEnd(d, saturday + 5 * 3600);
  EXPECT_EQ(d->localEnd - d->localStart, 5 * 3600);
  editTimerSetEnd(d, saturday - 100);
  EXPECT_EQ(d->localEnd - d->localStart, 60);
  editTimerSetEnd(d, saturday + 1800);
  formSelectOption(d->form, kEditRowRepeat, kRepeatWeekdays);
  editTimerStore(d);
  EXPECT_EQ(d->timer.start, saturday + 2 * 86400);
  EXPECT_EQ(d->timer.duration, 1800);
  keys({kKeyExit});
}

// A new timer from the editor joins the list unless it conflicts; closing asks, and only the first
// answer writes the file.
TEST_F(TimerList, NewTimerConflictAndSaveQuestion) {
  storeTimers();
  struct Case {
    int64_t start;  // UTC
    bool conflicts;
    intptr_t answer;  // to the save question: OK saves, EXIT discards
  } cases[] = {
      {g_now + 3600 + 300, true, kKeyOk},
      {g_now + 10 * 3600, false, kKeyExit},
      {g_now + 10 * 3600, false, kKeyOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TimerManager* m = open();
    ASSERT_NE(m, nullptr);
    keys({kKeyColour3});
    auto* d = static_cast<EditTimerDialog*>(desktopTopWindow(desktop));
    ASSERT_EQ(top(), "EditTimerDialog");
    editTimerSetChannel(d, 200);
    EXPECT_EQ(editFormText(d->form, kEditRowName), u"Alpha");  // the name follows the channel
    editTimerSetStart(d, c.start + kOffset);
    editTimerSetEnd(d, c.start + kOffset + 600);
    keys({kKeyOk});
    if (c.conflicts) {
      EXPECT_EQ(top(), "MessagePrompt");
      keys({kKeyOk});
      EXPECT_EQ(rowIds(m->provider).size(), 3u);
    } else {
      EXPECT_EQ(top(), "TimerManager");
      EXPECT_EQ(rowIds(m->provider).size(), 4u);
    }
    keys({kKeyExit});
    if (!c.conflicts) {
      ASSERT_EQ(top(), "Prompt");
      keys({c.answer});
    }
    cycles(2);
    reloadTimers();
    const bool kept = !c.conflicts && c.answer == kKeyOk;
    EXPECT_EQ(timerCount(), kept ? 5 : 4);
  }
}

// Under the recordings lock a new timer waits for the PIN: without it the list stays as it was.
TEST_F(TimerList, NewTimerUnderTheLockNeedsThePin) {
  storeTimers();
  struct Case {
    bool lock, pinAccepted;
    size_t rows;
  } cases[] = {{false, false, 4}, {true, false, 3}, {true, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lock << c.pinAccepted);
    Configuration* config = configCopy();
    config->lockRecording = c.lock;
    configStore(config);
    object_delete(config);
    TimerManager* m = open();
    ASSERT_NE(m, nullptr);
    pinSetRequired(c.pinAccepted ? 0 : 1);  // no PIN dialog answers here: unanswered counts as refused
    keys({kKeyColour3});
    auto* d = static_cast<EditTimerDialog*>(desktopTopWindow(desktop));
    ASSERT_EQ(top(), "EditTimerDialog");
    editTimerSetChannel(d, 200);
    editTimerSetStart(d, g_now + 10 * 3600 + kOffset);
    editTimerSetEnd(d, g_now + 10 * 3600 + kOffset + 600);
    keys({kKeyOk});
    EXPECT_EQ(top(), "TimerManager");
    EXPECT_EQ(rowIds(m->provider).size(), c.rows);
    keys({kKeyExit});
    if (top() == "Prompt") keys({kKeyExit});
    cycles(2);
    EXPECT_EQ(top(), "");
  }
}

// Deleting asks first; leaving without saving keeps the file, with saving removes the timer.
TEST_F(TimerList, DeleteThenDiscardOrSave) {
  storeTimers();
  for (intptr_t answer : {kKeyExit, kKeyOk}) {
    TimerManager* m = open();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(tableCursorId(m->table), 2u);
    keys({kKeyColour1});
    ASSERT_EQ(top(), "Prompt");
    keys({kKeyOk});
    EXPECT_EQ(rowIds(m->provider), (std::vector<uint32_t>{3, 1}));
    keys({kKeyBack});
    ASSERT_EQ(top(), "Prompt");
    keys({answer});
    cycles(2);
    reloadTimers();
    EXPECT_EQ(storedIds(), answer == kKeyOk ? (std::vector<uint32_t>{1, 3, 4}) : (std::vector<uint32_t>{1, 2, 3, 4}));
  }
}

// While the list is open the scheduler moves the daily timer on by a day; the user renames it and
// changes its target. The save keeps the scheduler's start with the user's name and target.
TEST_F(TimerList, SaveMergesWithTheSchedulersChange) {
  storeTimers();
  TimerManager* m = open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(tableSelectId(m->table, 3));
  Object* record = nullptr;
  ASSERT_TRUE(tableRecord(m->table, m->table->cursor, 1, &record));
  object_as<Timer>(record)->name = u"Renamed";
  keys({kKeyRecord});  // disk -> USB when it is mounted, else switch only
  const uint16_t target = object_as<Timer>(record)->target;
  {
    RecordRef<Timer> stored = timerGet(3);
    ASSERT_TRUE(stored);
    stored->start += 86400;
    ASSERT_EQ(timerSave(), 1);
  }
  keys({kKeyExit});
  ASSERT_EQ(top(), "Prompt");
  keys({kKeyOk});
  cycles(2);
  reloadTimers();
  TimerValues v;
  ASSERT_TRUE(timerCopy(3, &v));
  EXPECT_EQ(std::u16string(v.name.c_str()), u"Renamed");
  EXPECT_EQ(v.target, target);
  EXPECT_EQ(v.start, g_now + 2 * 3600 + 86400);
}

// The scheduler deleted a timer that fired while the list was open: deleting it in the list too still
// saves the other changes.
TEST_F(TimerList, DeletingATimerTheSchedulerRemovedStillSaves) {
  storeTimers();
  TimerManager* m = open();
  ASSERT_NE(m, nullptr);
  keys({kKeyColour1, kKeyOk});  // deletes timer 2
  {
    RecordRef<Timer> gone = timerGet(2);
    ASSERT_TRUE(gone);
    ASSERT_EQ(timerRemove(gone.get()), 1);
    ASSERT_EQ(timerSave(), 1);
  }
  ASSERT_TRUE(tableSelectId(m->table, 1));
  Object* record = nullptr;
  ASSERT_TRUE(tableRecord(m->table, m->table->cursor, 1, &record));
  object_as<Timer>(record)->name = u"Kept";
  keys({kKeyExit, kKeyOk});
  cycles(2);
  EXPECT_EQ(top(), "");
  reloadTimers();
  TimerValues v;
  ASSERT_TRUE(timerCopy(1, &v));
  EXPECT_EQ(std::u16string(v.name.c_str()), u"Kept");
  EXPECT_EQ(storedIds(), (std::vector<uint32_t>{1, 3, 4}));
}

}  // namespace
