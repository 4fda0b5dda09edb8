// The timer file (both layouts, damage), the repository questions (future list, next, seconds to the
// next timer), the purge, a screen's save that meets a firing, and the channel cascade.
#include <gtest/gtest.h>

#include "broadcast/epg/dvb_event.h"
#include "pvr/timers/timer_makers.h"
#include "pvr/timers/timer_repeat.h"
#include "store/channels/database.h"
#include "store/config/config.h"
#include "store/records/record_kind.h"
#include "timers_fixture.h"

namespace {

// A 16-byte file header, all zero except byte 12, which holds the layout version.
std::string header(uint32_t version) {
  std::string h(16, '\0');
  h[12] = static_cast<char>(version);
  return h;
}

// Little-endian writers: putU16(s, 0x1234) appends 0x34 then 0x12, and putU32 appends its four
// bytes lowest first.
void putU16(std::string& s, uint16_t v) { s += {char(v & 0xFF), char(v >> 8)}; }
void putU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// A record written byte by byte as the layout table gives it (not through our writer).
std::string record(uint32_t id, int64_t start, bool v1, const std::u16string& name = u"News") {
  // Layout traced from the writes below. The header is class id 13 and then the size of the fixed
  // part. The body follows: id, a pointer word at offset 8, kind, origin, media variant, channel,
  // a zero word, start as low and high 32 bits, duration, repeat, target and event id. Counted up,
  // that is 48 bytes. Version 1 adds repeat limit (48), count (49), interval (50–51) and a zero
  // word, for 56 bytes.
  std::string r;
  putU16(r, 13);
  putU16(r, v1 ? 56 : 48);
  putU32(r, id);
  putU32(r, 0xDEADBEEF);  // a stale name pointer: ignored
  putU32(r, 0);           // kind
  putU32(r, 2);           // origin
  putU32(r, 1);           // media variant
  putU32(r, 4711);        // channel
  putU32(r, 0);
  putU32(r, static_cast<uint32_t>(start));
  putU32(r, static_cast<uint32_t>(uint64_t(start) >> 32));
  putU16(r, 3600);
  putU16(r, 9);
  putU16(r, 1);
  putU16(r, 321);
  if (v1) {
    r += char(3);
    r += char(1);
    putU16(r, 900);
    putU32(r, 0);
  }
  // The name length is counted in UTF-16 units and precedes the units themselves. An empty name
  // writes only a 0.
  putU16(r, static_cast<uint16_t>(name.size()));
  for (char16_t c : name) putU16(r, static_cast<uint16_t>(c));
  return r;
}

using TimerFile = TimersTest;

TEST_F(TimerFile, ReadsBothLayoutsAndWritesTheCurrentOne) {
  // A start above 32 bits checks that both halves of the 64-bit start are read and written.
  const int64_t start = 0x1'2345'6789;  // beyond 32 bits
  for (bool v1 : {true, false}) {
    SCOPED_TRACE(v1 ? "version 1" : "version 0");
    repositoryCloseAll();
    write("data/Timer.dat", header(v1 ? 1 : 0) + record(5, start, v1) + record(6, 100, v1, u""));
    ASSERT_EQ(timerOpen(), 1);
    ASSERT_EQ(timerCount(), 2);
    RecordRef<Timer> t = timerGet(5);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->start, start);
    EXPECT_EQ(t->origin, 2u);
    EXPECT_EQ(t->mediaVariant, 1u);
    EXPECT_EQ(t->channelId, 4711u);
    EXPECT_EQ(t->duration, 3600);
    EXPECT_EQ(t->repeat, 9);
    EXPECT_EQ(t->target, 1);
    EXPECT_EQ(t->eventId, 321);
    EXPECT_EQ(t->repeatLimit, v1 ? 3 : 0);
    EXPECT_EQ(t->repeatCount, v1 ? 1 : 0);
    EXPECT_EQ(t->repeatInterval, v1 ? 900 : 0);
    EXPECT_EQ(std::u16string(t->name.begin(), t->name.end()), u"News");
    t.reset();
    // Saving writes version 1, with the name pointer word zero.
    ASSERT_EQ(timerSave(), 1);
    // The saved file must equal a version-1 file built from the same records, with two
    // adjustments. A version-0 source leaves bytes 48–51 of each record zero. The pointer word at
    // offset 8 of each record is written as zero.
    std::string saved = read("data/Timer.dat");
    std::string expected = header(1) + record(5, start, true) + record(6, 100, true, u"");
    if (!v1) {
      // The version-0 fields read as zero.
      expected = header(1) + record(5, start, true) + record(6, 100, true, u"");
      for (size_t at : {size_t(16 + 48), size_t(16 + 49), size_t(16 + 50)}) expected[at] = 0;
      // The offset where the second record begins: the header plus the whole first record, name
      // included.
      size_t second = 16 + record(5, start, true).size();
      for (size_t at : {second + 48, second + 49, second + 50}) expected[at] = 0;
      expected[16 + 51] = expected[second + 51] = 0;
    }
    for (size_t at : {size_t(16 + 8), 16 + record(5, start, true).size() + 8})
      for (int i = 0; i < 4; ++i) expected[at + i] = 0;
    EXPECT_EQ(saved, expected);
  }
}

// Traced per case. A third record cut to 30 bytes leaves 1 sound record. A name length of 0x7FFF
// units after a 56-byte fixed part leaves 1. Class id 14 instead of 13 leaves 1. An unknown
// version 7 in the header leaves 0. In every case the damaged file is moved to Timer.dat.bad.
TEST_F(TimerFile, DamageKeepsTheSoundRecordsAndSetsTheFileAside) {
  struct Case {
    const char* what;
    std::string bytes;
    int sound;
  };
  std::string good = record(5, 1000, true);
  std::string wrongClass = record(6, 1000, true);
  wrongClass[0] = 14;
  const Case cases[] = {
      {"a record cut short", header(1) + good + good.substr(0, 30), 1},
      {"a name longer than the file", header(1) + good + record(6, 1, true).substr(0, 56) + "\xFF\x7F", 1},
      {"another class id", header(1) + good + wrongClass, 1},
      {"an unknown layout", header(7) + good, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    repositoryCloseAll();
    std::filesystem::remove_all(root() / "data");
    write("data/Timer.dat", c.bytes);
    timerOpen();
    EXPECT_EQ(timerCount(), c.sound);
    EXPECT_TRUE(std::filesystem::exists(host("data/Timer.dat.bad")));
  }
}

TEST_F(TimerFile, RestoresWithTheDatabaseAndRefusesADamagedMember) {
  write("data/Timer.dat", header(1) + record(1, 50, true));
  ASSERT_EQ(timerOpen(), 1);
  std::string member = header(1) + record(8, 60, true);
  // The store checks the member with the timer readers: a damaged one changes nothing.
  EXPECT_EQ(repositoryDecode("Timer", reinterpret_cast<const uint8_t*>(member.data()), member.size()), 1);
  std::string bad = member.substr(0, member.size() - 1);
  EXPECT_EQ(repositoryDecode("Timer", reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), 0);
}

using TimerQueries = TimersTest;

// Four timers: 1 starts in 600 s; 2 began 100 s ago and runs an hour; 3 began 301 s ago; 4 began
// 300 s ago with length 0. The future list is 4, 2, 1 in start order, leaving out 3, which is more
// than 300 s late. timerNext still gives 3, the earliest start, whose end is 3299 s ahead.
TEST_F(TimerQueries, FutureListNextAndSecondsToNext) {
  const int64_t now = g_testNow;
  store(makeTimer(1, now + 600, 60));
  store(makeTimer(2, now - 100, 3600, 0, 7, kTimerToUsb));  // began, still running
  store(makeTimer(3, now - 301, 3600));                     // too late to fire
  store(makeTimer(4, now - 300, 0));
  std::vector<TimerValues> future = timerListFuture(now);
  ASSERT_EQ(future.size(), 3u);
  EXPECT_EQ(future[0].id, 4u);
  EXPECT_EQ(future[1].id, 2u);
  EXPECT_EQ(future[2].id, 1u);
  TimerValues next;
  ASSERT_TRUE(timerNext(now, &next));
  EXPECT_EQ(next.id, 3u);  // has not ended yet
  int target = -1;
  // timerSecondsToNext returns 1 for a timer that is already due but still within 300 s, and
  // reports its target. After removing 4, timer 2 gives 1 with the USB target. After removing 2,
  // timer 1 gives 600.
  EXPECT_EQ(timerSecondsToNext(now, &target), 1);  // began less than 300 s ago
  EXPECT_EQ(target, 0);
  RecordRef<Timer> four = timerGet(4);
  timerRemove(four.get());
  EXPECT_EQ(timerSecondsToNext(now, &target), 1);
  EXPECT_EQ(target, kTimerToUsb);
  RecordRef<Timer> two = timerGet(2);
  timerRemove(two.get());
  EXPECT_EQ(timerSecondsToNext(now, &target), 600);
}

// The sleep-timer id with the standby kind is passed over while another timer exists, giving 7200
// for timer 9. Once the sleep timer is alone, the call returns 0 and deletes it, and the deletion
// persists after reopening.
TEST_F(TimerQueries, ALoneSleepTimerIsDeletedBySecondsToNext) {
  const int64_t now = g_testNow;
  Timer* sleep = makeTimer(kSleepTimerId, now + 60, 0);
  sleep->kind = kTimerStandby;
  store(sleep);
  store(makeTimer(9, now + 7200, 60));
  int target = -1;
  EXPECT_EQ(timerSecondsToNext(now, &target), 7200);  // the sleep timer is skipped
  RecordRef<Timer> other = timerGet(9);
  timerRemove(other.get());
  other.reset();
  EXPECT_EQ(timerSecondsToNext(now, &target), 0);
  EXPECT_EQ(timerCount(), 0);
  repositoryCloseAll();
  EXPECT_EQ(timerCount(), 0) << "the deletion was saved";
}

TEST_F(TimerQueries, PurgeRemovesExpiredTimersAndMovesMissedRepeatsOn) {
  const int64_t now = g_testNow;
  struct Case {
    int64_t start;
    uint32_t kind;
    uint16_t repeat;
    bool kept;
    int64_t startAfter;
  };
  // The 300 s edge is traced by 299 kept and 301 removed. A daily timer 301 s late moves one day.
  // A weekly timer 3 days late moves a whole week, to now − 3·86400 + 7·86400 = now + 4·86400.
  const Case cases[] = {
      {now - 299, 0, 0, true, now - 299},         // may still fire
      {now - 301, 0, 0, false, 0},                // once: gone
      {now - 301, 17, 0, true, now - 301},        // kinds 17..32 stay
      {now - 301, 32, 0, true, now - 301},        //
      {now - 301, 33, 0, false, 0},               //
      {now - 301, 0, kRepeatInterval, false, 0},  // interval timers do not catch up
      {now - 301, 0, 12, false, 0},               // an unknown mode acts as once
      {now - 301, 0, kRepeatDaily, true, now - 301 + 86400},
      {now - 3 * 86400, 0, kRepeatWeekly, true, now + 4 * 86400},
  };
  uint32_t id = 100;
  for (const Case& c : cases) {
    Timer* t = makeTimer(id++, c.start, 60, c.repeat);
    t->kind = c.kind;
    store(t);
  }
  // Closing first makes the purge work on timers loaded fresh from the file. Closing again
  // afterwards reads back only what the purge saved.
  repositoryCloseAll();
  timerPurge(now);
  repositoryCloseAll();  // what was saved
  id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    RecordRef<Timer> t = timerGet(id++);
    ASSERT_EQ(bool(t), c.kept);
    if (t) {
      EXPECT_EQ(t->start, c.startAfter);
    }
  }
}

TEST_F(TimerQueries, AScreensSaveKeepsWhatTheSchedulerMovedMeanwhile) {
  const int64_t start = g_testNow;
  store(makeTimer(1, start, 60, kRepeatDaily));
  TimerValues original;
  ASSERT_TRUE(timerCopy(1, &original));
  // The timer fires and moves a day on while the screen is open.
  {
    RecordRef<Timer> stored = timerGet(1);
    // Rescheduling with now equal to start and offset 0 moves the daily timer one day on, standing
    // in for a firing while the screen holds its copy.
    timerReschedule(*stored.get(), start, 0);
  }
  // The screen renames it and saves: the move stays.
  TimerValues edited = original;
  edited.name = u"Renamed";
  // timerUpdate compares original with edited. The name differs, so it is written; the start is
  // equal in both, so the stored, moved start is kept.
  ASSERT_EQ(timerUpdate(original, edited), 1);
  repositoryCloseAll();
  RecordRef<Timer> saved = timerGet(1);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->start, start + 86400);
  EXPECT_EQ(std::u16string(saved->name.begin(), saved->name.end()), u"Renamed");
  saved.reset();
  // A start the screen changed itself wins.
  original = edited;
  original.start = start + 86400;
  edited = original;
  edited.start = start + 3600;
  ASSERT_EQ(timerUpdate(original, edited), 1);
  EXPECT_EQ(startOf(1), start + 3600);
  // A timer the scheduler deleted meanwhile (it fired once) comes back as the screen saved it.
  RecordRef<Timer> gone = timerGet(1);
  timerRemove(gone.get());
  gone.reset();
  ASSERT_EQ(timerUpdate(original, edited), 1);
  EXPECT_EQ(startOf(1), start + 3600);
}

// Removing channel 7 through the channel database calls the installed hook, which removes timer 1.
// Timer 2 on channel 8 survives the reload.
TEST_F(TimerQueries, RemovingAChannelRemovesItsTimers) {
  store(makeTimer(1, g_testNow + 10, 60, 0, 7));
  store(makeTimer(2, g_testNow + 10, 60, 0, 8));
  ChannelDbHooks hooks;
  hooks.removeTimersOfChannel = timerRemoveOfChannel;
  channelDbSetHooks(hooks);
  auto* channel = recordNew<Channel>(7);
  ASSERT_EQ(Records<Channel>::add(channel), 1);
  EXPECT_EQ(channelRemove(channel), 1);
  // The hooks are reset so later tests do not call into the timer repository on channel removal.
  channelDbSetHooks({});
  repositoryCloseAll();
  EXPECT_FALSE(timerGet(1));
  EXPECT_TRUE(timerGet(2));
}

}  // namespace

namespace {

using TimerFromGuide = TimersTest;

// Margins are 5 minutes before and 10 after. Type 0 (switch only) keeps the event's start and
// length. Types 1 and 2 start 300 s early and last 3600 + 900 = 4500 s, to disk and to USB. A
// 20-hour event gives 72000 + 900 = 72900 s, which is held at 65535. A null event gives a null
// timer.
TEST_F(TimerFromGuide, RecordingsCarryTheMarginsAndDurationsStayInRange) {
  Configuration* c = configCopy();
  c->marginBefore = 5;
  c->marginAfter = 10;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  struct Case {
    int type;
    uint32_t duration;
    int64_t start;
    uint16_t expectedDuration;
    uint16_t target;
  };
  const uint32_t at = 1'800'000'000;
  const Case cases[] = {
      {0, 3600, at, 3600, kTimerSwitchOnly},
      {1, 3600, at - 300, 4500, kTimerToDisk},
      {2, 3600, at - 300, 4500, kTimerToUsb},
      {1, 20 * 3600, at - 300, 65535, kTimerToDisk},  // longer than a timer can hold
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    DVBEvent* e = eventNew();
    ASSERT_NE(e, nullptr);
    e->channel = 7;
    e->eventId = 42;
    e->start = at;
    e->duration = k.duration;
    Timer* t = timerFromEvent(e, k.type);
    // The event is deleted before the timer is checked, so the timer must not rely on it
    // afterwards.
    eventDelete(e);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->start, k.start);
    EXPECT_EQ(t->duration, k.expectedDuration);
    EXPECT_EQ(t->target, k.target);
    EXPECT_EQ(t->channelId, 7u);
    EXPECT_EQ(t->eventId, 42);
    object_delete(t);
  }
  EXPECT_EQ(timerFromEvent(nullptr, 1), nullptr);
}

}  // namespace
