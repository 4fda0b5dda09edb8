#include "monkey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "app/system/shell.h"
#include "broadcast/tv/tv_control.h"
#include "conditions.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/windows/message_prompt.h"
#include "host/root.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/timers/timer_store.h"
#include "runtime/input/input.h"
#include "runtime/input/remote_keys.h"
#include "runtime/pool.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "store/records/repository.h"
#include "widget_probe.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSlow = std::chrono::seconds(1);  // a key answered later is counted as slow
// Waking from standby is a start-up (the start-up channel tuned, the first-installation wizard opened
// over a fresh default database): it is given more time than a key.
constexpr auto kWakeTime = std::chrono::seconds(5);
// A pause stands in the sequence now and then, so that what waits for time (a digit entry, a bar that
// hides itself, a notice) happens too.
constexpr uint16_t kPause = 0;
constexpr auto kPauseTime = std::chrono::milliseconds(1500);
// The longest wait for the pools to settle on the channel they are measured on.
constexpr auto kSettleTime = std::chrono::seconds(30);

// Navigation weighs most; every other remote key comes now and then.
struct Weighted {
  uint16_t code;
  int weight;
};
constexpr Weighted kKeys[] = {
    {kKeyLeft, 12},     {kKeyUp, 12},      {kKeyRight, 12},
    {kKeyDown, 12},     {kKeyOk, 12},      {kKeyExit, 7},
    {kKeyBack, 4},      {kKeyMenu, 4},     {kKeyChUp, 4},
    {kKeyChDown, 4},    {'0', 1},          {'1', 1},
    {'2', 1},           {'3', 1},          {'4', 1},
    {'5', 1},           {'6', 1},          {'7', 1},
    {'8', 1},           {'9', 1},          {kKeyColour1, 3},
    {kKeyColour2, 3},   {kKeyColour3, 3},  {kKeyColour4, 3},
    {kKeyPageUp, 2},    {kKeyPageDown, 2}, {kKeyVolUp, 1},
    {kKeyVolDown, 1},   {kKeyMute, 1},     {kKeyEpg, 2},
    {kKeyInfo, 2},      {kKeyList, 2},     {kKeySatInfo, 1},
    {kKeySource, 1},    {kKeyMosaic, 1},   {kKeySleep, 1},
    {kKeyTvRadio, 1},   {kKeySubtitle, 1}, {kKeyAudio, 1},
    {kKeyZoom, 1},      {kKeyFav, 1},      {kKeyGroupUp, 1},
    {kKeyGroupDown, 1}, {kKeyRecall, 1},   {kKeyPause, 1},
    {kKeyStop, 1},      {kKeyRecord, 1},   {kKeyRewind, 1},
    {kKeyForward, 1},   {kKeySkipBack, 1}, {kKeySkipForward, 1},
    {kKeyJump, 1},      {kKeyText, 1},     {kKeyLetterP, 1},
    {kKeyPower, 1},     {kPause, 1},
};

// splitmix64: a well-mixed value of the seed and the key's number.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

const char* keyName(uint16_t code) {
  if (code == kPause) return "pause";
  if (code == kKeyPageUp) return "PAGE_UP";
  if (code == kKeyPageDown) return "PAGE_DOWN";
  if (code == kKeyLetterP) return "P";
  const char* name = remote_keyName(code);
  return name ? name : "?";
}

struct Segment {
  const MonkeyRun& run;
  Clock::duration limit;
  uint64_t slow = 0;  // keys answered in over a second
  int64_t slowestMs = 0;
  std::string slowest;                     // "INDEX NAME"
  std::map<std::string, int64_t> longest;  // the longest answer of each key, ms
  uint64_t played = 0;
  uint64_t next = 0;
  int64_t peakInUse = 0;
  std::set<std::string> screens;
  std::vector<std::string> problems;
};

// Every shown container of the widget tree, by class name.
void noteScreens(Segment& s) {
  GuiLockGuard lock;
  Desktop* desktop = desktopPeek();
  if (!desktop) return;
  std::vector<Widget*> pending{desktop};
  while (!pending.empty()) {
    Widget* w = pending.back();
    pending.pop_back();
    auto* c = object_as<WidgetContainer>(w);
    if (!c || !widgetIsShown(w)) continue;
    if (w != desktop) s.screens.insert(class_name(w->classId));
    for (uint32_t serial : containerChildSerials(c))
      if (Widget* child = containerFindChild(c, serial)) pending.push_back(child);
  }
}

bool holds(const Args& condition) {
  std::string error;
  return remote_evaluate(condition, &error);
}

// Waits until the predicate holds, the program leaves or the time is up.
enum class Wait { Done, Left, TimedOut };
template <class Predicate>
Wait waitFor(Clock::duration limit, Predicate done) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (!shell_isRunning()) return Wait::Left;
    if (done()) return Wait::Done;
    if (Clock::now() >= deadline) return Wait::TimedOut;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// The key is answered: the input task has handled every key posted so far and the events their
// handling posted have been delivered.
bool answered(uint64_t posted) { return input_keysHandled() >= posted && eventQueueLength() == 0; }

// Presses and releases the key as the remote would; Left when the program left meanwhile.
Wait typeKey(uint16_t code, Clock::duration limit) {
  // Keys reach the receiver only while its input is enabled (start-up, a restore turn it off).
  Wait enabled = waitFor(std::chrono::seconds(30), [] { return input_isEnabled(); });
  if (enabled != Wait::Done) return enabled;
  input_postReceiverKey(KEY_PRESSED, code);
  input_postReceiverKey(KEY_RELEASED, code);
  const uint64_t posted = input_keysPosted();
  return waitFor(limit, [posted] { return answered(posted); });
}

void hangReport(const MonkeyRun& run, uint64_t index, const char* what) {
  std::printf("[monkey] FAILED: key %llu (%s) of seed %llu not answered in time\n",
              static_cast<unsigned long long>(index), what, static_cast<unsigned long long>(run.seed));
  std::printf("[monkey] input: %llu keys posted, %llu handled; %d events queued\n",
              static_cast<unsigned long long>(input_keysPosted()), static_cast<unsigned long long>(input_keysHandled()),
              eventQueueLength());
  int32_t kinds[16];
  const int queued = eventQueueKinds(kinds, 16);
  for (int i = 0; i < queued; i++) std::printf("%s%d", i ? " " : "[monkey] queued event kinds: ", kinds[i]);
  if (queued) std::printf("\n");
  std::fflush(stdout);
  // The widget tree needs the toolkit lock: a task stuck while holding it would stop the report too.
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (guiLockHeld() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (guiLockHeld())
    std::printf("[monkey] the toolkit lock stays held (a task waits for a lock another holds?): no widget tree\n");
  else
    std::printf("%s\n", widgetProbe_tree().c_str());
  std::fflush(stdout);
}

// Plays one key of the sequence. Left when the program left; a key not answered in time ends the
// process (the input task is stuck: nothing could shut down in order).
Wait playKey(Segment& s, uint64_t index) {
  MonkeyKey key = monkey_keyAt(s.run.seed, index);
  Wait result = Wait::Done;
  if (key.code == kPause) {
    result = waitFor(kPauseTime, [] { return false; });
    if (result == Wait::TimedOut) result = Wait::Done;
  } else {
    const auto typed = Clock::now();
    result = typeKey(key.code, s.limit);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - typed).count();
    if (result == Wait::Done) s.longest[keyName(key.code)] = std::max(s.longest[keyName(key.code)], ms);
    if (result == Wait::Done && Clock::now() - typed > kSlow) {
      s.slow++;
      std::printf("[monkey] slow: key %llu (%s) answered in %lld ms\n", static_cast<unsigned long long>(index),
                  keyName(key.code), static_cast<long long>(ms));
      if (ms > s.slowestMs) {
        s.slowestMs = ms;
        s.slowest = std::to_string(index) + " " + keyName(key.code);
      }
    }
    if (result == Wait::Done && key.powerCycle) {
      // Into standby and out again: the wake waits for the power flag, then answers like a key.
      waitFor(std::chrono::seconds(5), [] { return power_isOn() == 0; });
      result = typeKey(kKeyPower, std::max<Clock::duration>(kWakeTime, s.limit));
    }
  }
  if (result == Wait::TimedOut) {
    hangReport(s.run, index, keyName(key.code));
    // Slow or stuck: a late answer is told with its delay (ORB_MONKEY_HANG_WAIT seconds, 20 unless set,
    // leave the time to attach a debugger).
    const char* wait = std::getenv("ORB_MONKEY_HANG_WAIT");
    const auto since = Clock::now();
    const uint64_t posted = input_keysPosted();
    const Wait late = waitFor(std::chrono::seconds(wait ? std::atoi(wait) : 20), [posted] { return answered(posted); });
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    if (late == Wait::Done)
      std::printf("[monkey] the key was answered %lld ms after its time was up\n", static_cast<long long>(ms));
    else
      std::printf("[monkey] the key was still not answered %lld ms after its time was up\n",
                  static_cast<long long>(ms));
    std::fflush(stdout);
    std::_Exit(1);
  }
  return result;
}

// The manager's own notice may keep the focus at TV: a notice that stays (a locked channel with the
// notice time "always") hides with its cause only, and it hands every key on to the manager.
bool atTv() {
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  Desktop* desktop = desktopPeek();
  if (!m || !desktop || !power_isOn() || m->stateId != OSD_STATE_TV) return false;
  Widget* focus = desktopFocus(desktop);
  return focus == m || (focus && focus == osdNoticePrompt(m));
}

// A key of the harness's own (the way home, the channel the pools are measured on): not one of the
// sequence, so it has the wake time (a start-up may still be busy); one not answered is told.
bool homeKey(Segment& s, uint16_t code) {
  const Wait result = typeKey(code, std::max<Clock::duration>(kWakeTime, s.limit));
  if (result == Wait::TimedOut) std::printf("[monkey] on the way home, %s was not answered in time\n", keyName(code));
  return result == Wait::Done;
}

// EXIT until the on-screen manager is in its TV state with nothing open over the picture, out of
// standby; then the picture settles. False when it could not be reached.
bool goHome(Segment& s) {
  auto fails = [](const char* why) {
    std::printf("[monkey] on the way home: %s\n", why);
    return false;
  };
  for (auto until = Clock::now() + std::chrono::seconds(60); !shell_isRunning() && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (waitFor(std::chrono::seconds(60), [] { return input_isEnabled(); }) != Wait::Done)
    return fails("keys stay disabled");
  if (!power_isOn() && !homeKey(s, kKeyPower)) return false;
  if (waitFor(std::chrono::seconds(10), [] { return power_isOn() != 0; }) != Wait::Done)
    return fails("the receiver stays in standby");
  // Playback and recordings hold the manager in its recorder state: they stop first, as a user would
  // stop them before leaving the receiver; a recording a key is still starting (on the manager's jobs
  // task) first gets there.
  waitFor(std::chrono::seconds(30), [] { return !osdJobPending(); });
  playerStop();
  recordingStopAll();
  // A start-up opens its first screen (the installation menu) through an event once it ends, so the
  // manager may be at TV for a moment before: TV counts once it stays after the last EXIT.
  for (int rounds = 0; rounds < 3; ++rounds) {
    for (int tries = 0; !atTv(); ++tries) {
      if (tries == 40) return fails("40 keys did not reach TV");
      // What goes by itself (the volume display, a notice) is given the time to.
      if (waitFor(std::chrono::milliseconds(1500), atTv) != Wait::TimedOut) break;
      // Some screens leave with BACK or MENU only; EXIT comes first and most.
      const uint16_t code = tries % 8 == 7 ? kKeyMenu : tries % 4 == 3 ? kKeyBack : kKeyExit;
      if (!homeKey(s, code)) return false;
      noteScreens(s);
    }
    // One more EXIT closes what shows over the picture without the focus (the channel bar).
    if (!homeKey(s, kKeyExit)) return false;
    waitFor(std::chrono::seconds(10), [] { return holds({"not", "widget", "ChannelBar", "shown"}); });
    waitFor(std::chrono::seconds(20), [] { return holds({"tv-settled"}); });
    if (waitFor(std::chrono::seconds(5), [] { return eventQueueLength() == 0; }) != Wait::Done)
      return fails("the event queue stays busy");
    if (atTv()) return true;
  }
  return fails("TV did not stay");
}

// Puts a TV channel on air by its number on the digit keys and goes home again: the pools are
// measured on the same channel before and after the keys (at the start the first of the TV list, as a
// fresh start has; at the end that channel again, wherever the keys moved it in the list). The channel
// on air decides which decoder stores and tables are held (an output's frame stores are made at its
// first start and kept; the section store holds its transport's tables), so a restart or keys that
// left another channel on air would compare unlike states. `*id` 0 takes the first of the list and is
// set to it. False when the channel could not be had; the pools are then measured where the receiver
// is.
bool toTvChannel(Segment& s, uint32_t* id) {
  // An empty TV list (the keys may have deleted it) would only answer with a notice.
  if (tvListSize(0) == 0) return false;
  if (tvMode() != 0 && !homeKey(s, kKeyTvRadio)) return false;
  std::string digits;
  for (int position = 0; position < tvListSize(0) && digits.empty(); ++position) {
    RecordRef<Channel> c = tvListAt(0, position);
    if (c && (*id == 0 || c->serial == *id)) {
      *id = c->serial;
      digits = std::to_string(c->number);
    }
  }
  if (digits.empty()) return false;
  auto onAir = [wanted = *id] {
    RecordRef<Channel> c = tvCurrentChannel();
    return c && c->serial == wanted && !tvChanging();
  };
  if (!onAir()) {
    for (char digit : digits)
      if (!homeKey(s, uint16_t(digit))) return false;
    // The digit bar takes the number after its wait, or at once on OK.
    if (waitFor(std::chrono::seconds(5), onAir) == Wait::TimedOut &&
        (!homeKey(s, kKeyOk) || waitFor(std::chrono::seconds(20), onAir) != Wait::Done))
      return false;
  }
  return goHome(s) && onAir();
}

std::vector<int64_t> poolsInUse() {
  std::vector<int64_t> inUse;
  for (int id = 0; id < kPoolCount; ++id) inUse.push_back(pool_stats(id).bytesInUse);
  return inUse;
}

int64_t sum(const std::vector<int64_t>& values) {
  int64_t total = 0;
  for (int64_t v : values) total += v;
  return total;
}

// Waits until the tables of the channel on air are gathered: its section store fills from its
// transport's tables (the guide's schedule the most) for some seconds after a tune, and holds them
// while it stays. The pools count as settled once their total has moved by at most 0.1 % over
// two seconds (at most kSettleTime). Milliseconds waited.
int64_t settlePools() {
  const auto started = Clock::now();
  int64_t last = sum(poolsInUse());
  auto steady = Clock::now();
  while (Clock::now() - started < kSettleTime && shell_isRunning()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int64_t now = sum(poolsInUse());
    if (std::abs(now - last) > last / 1000) {
      last = now;
      steady = Clock::now();
    } else if (Clock::now() - steady >= std::chrono::seconds(2)) {
      break;
    }
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
}

// Every record file of the root read back with its kind's readers; a file set aside as damaged
// during the run is damage too.
void checkRecordFiles(Segment& s) {
  for (const RecordKind* kind :
       {&kindOf<Configuration>(), &kindOf<Satellite>(), &kindOf<Transport>(), &kindOf<LNB>(), &kindOf<Channel>(),
        &kindOf<Favourite>(), &kindOf<Network>(), &kindOf<CalendarEntry>(), &kindOf<Timer>(), &kindOf<TvControl>()})
    kindDescribe(*kind);
  namespace fs = std::filesystem;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(host_mapPath("data"), ignored)) {
    const std::string file = entry.path().filename().string();
    if (file.find(".bad") != std::string::npos) s.problems.push_back("record file set aside as damaged: " + file);
    if (entry.path().extension() != ".dat") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string name = entry.path().stem().string();
    const int sound = repositoryDecode(name.c_str(), bytes.data(), bytes.size());
    if (sound == 0) s.problems.push_back("record file does not read back: " + file);
    if (sound < 0) std::printf("[monkey] %s: no reader known, not checked\n", file.c_str());
  }
}

void writeReport(const Segment& s, const char* ended) {
  std::ofstream out(s.run.report, std::ios::trunc);
  out << "ended " << ended << "\nnext " << s.next << "\nplayed " << s.played << "\npeak-total "
      << std::max<int64_t>(s.peakInUse, pool_totals().bytesPeak) << "\nslow " << s.slow << "\n";
  if (s.slow) out << "slowest " << s.slowestMs << " " << s.slowest << "\n";
  for (int id = 0; id < kPoolCount; ++id)
    if (pool_name(id)[0] && pool_stats(id).bytesPeak > 0)
      out << "peak " << pool_stats(id).bytesPeak << " " << pool_name(id) << "\n";
  for (const auto& [name, ms] : s.longest) out << "longest " << ms << " " << name << "\n";
  for (const std::string& screen : s.screens) out << "screen " << screen << "\n";
  for (const std::string& problem : s.problems) out << "problem " << problem << "\n";
}

}  // namespace

MonkeyKey monkey_keyAt(uint64_t seed, uint64_t index) {
  static const int total = [] {
    int sum = 0;
    for (const Weighted& key : kKeys) sum += key.weight;
    return sum;
  }();
  int pick = int(mix(seed * 0x100000001B3ull ^ mix(index)) % uint64_t(total));
  for (const Weighted& key : kKeys) {
    if (pick < key.weight) return {key.code, key.code == kKeyPower};
    pick -= key.weight;
  }
  return {kKeyOk, false};
}

int monkey_play(const MonkeyRun& run) {
  Segment s{run, std::chrono::milliseconds(run.answerLimitMs)};
  s.next = run.first;
  // The way to TV after start-up: 3 when the program left meanwhile, else 1.
  auto notAtTv = [&s] {
    if (!shell_isRunning()) {
      writeReport(s, "left");
      return 3;
    }
    std::printf("[monkey] FAILED: the receiver did not reach TV after start-up\n%s\n", widgetProbe_tree().c_str());
    s.problems.push_back("the receiver did not reach TV after start-up");
    writeReport(s, "failed");
    return 1;
  };
  if (!goHome(s)) return notAtTv();
  uint32_t measuredOn = 0;
  const bool onFirst = toTvChannel(s, &measuredOn);
  if (!onFirst) {
    std::printf("[monkey] the first TV channel could not be put on air: pools measured as found\n");
    if (!atTv() && !goHome(s)) return notAtTv();
  }
  const long long settledBefore = settlePools();
  const std::vector<int64_t> before = poolsInUse();
  const auto started = Clock::now();
  for (uint64_t index = run.first; index < run.end; ++index) {
    const Wait result = playKey(s, index);
    s.played++;
    s.next = index + 1;
    s.peakInUse = std::max(s.peakInUse, pool_totals().bytesInUse);
    if (result == Wait::Left) {
      std::printf("[monkey] the program left at key %llu (%s)\n", static_cast<unsigned long long>(index),
                  keyName(monkey_keyAt(run.seed, index).code));
      writeReport(s, "left");
      return 3;
    }
    noteScreens(s);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf("[monkey] %llu keys in %.1f s\n", static_cast<unsigned long long>(s.played), seconds);
  bool home = goHome(s);
  bool sameChannel = onFirst;
  if (home && onFirst && !toTvChannel(s, &measuredOn)) {
    // Another channel on air (the keys may have locked, renumbered or deleted it): the section store
    // holds that transport's tables instead, so it is left out of the comparison.
    std::printf(
        "[monkey] the channel of the first measure could not be put on air again: pools measured as found, "
        "the section store (%s) left out\n",
        pool_name(POOL_SIMAN));
    sameChannel = false;
    home = goHome(s);
  }
  if (!home) {
    if (!shell_isRunning()) {
      writeReport(s, "left");
      return 3;
    }
    s.problems.push_back("the receiver did not come back to TV");
    std::printf("%s\n", widgetProbe_tree().c_str());
  } else {
    const long long settled = settlePools();
    std::vector<int64_t> after = poolsInUse();
    if (!sameChannel) after[POOL_SIMAN] = before[POOL_SIMAN];
    // Measured first where no TV channel could be put on air, the baseline may hold no decoder frame
    // stores yet: an output makes them at its first picture and keeps them, so they are left out too.
    if (!onFirst) {
      std::printf("[monkey] the frame stores (%s) left out: the first measure had no TV channel on air\n",
                  pool_name(POOL_IFRAME));
      after[POOL_IFRAME] = before[POOL_IFRAME];
    }
    const int64_t was = sum(before), is = sum(after);
    std::printf("[monkey] the pools settled in %lld ms before the keys, %lld ms after\n", settledBefore, settled);
    std::printf("[monkey] pools in use at TV: %lld bytes before the keys, %lld after\n", static_cast<long long>(was),
                static_cast<long long>(is));
    for (int id = 0; id < kPoolCount; ++id)
      if (after[size_t(id)] != before[size_t(id)])
        std::printf("[monkey]   %s: %lld -> %lld\n", pool_name(id), static_cast<long long>(before[size_t(id)]),
                    static_cast<long long>(after[size_t(id)]));
    if (is > was + was / 100)
      s.problems.push_back("pools in use grew by more than 1 %: " + std::to_string(was) + " -> " + std::to_string(is));
  }
  checkRecordFiles(s);
  writeReport(s, s.problems.empty() ? "done" : "failed");
  for (const std::string& problem : s.problems) std::printf("[monkey] FAILED: %s\n", problem.c_str());
  return s.problems.empty() ? 0 : 1;
}
