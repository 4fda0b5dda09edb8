// Channel search without its windows: which options may start, which transports each mode scans, and
// saving against a real channel database (replace mode, the check against the table on air, a search
// that found nothing).
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "app/install/channel_search.h"
#include "app/install/channel_search_result.h"
#include "app/install/record_lists.h"
#include "app/install/search_logic.h"
#include "app/install/search_selection.h"
#include "app/osd/osd_manager.h"
#include "broadcast/scan/scanner.h"
#include "broadcast/si/si_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/tables/input_table.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/help_bar.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/input/input.h"
#include "runtime/pool.h"
#include "runtime/process.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "unit/install/install_fixture.h"
#ifdef ORB_STREAMGEN
#include "fixture.h"
#include "generate.h"
#endif

namespace {

class Search : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
  }
  // The fixture's database, new in its files.
  void fresh() {
    repositoryCloseAll();
    for (const char* name : {"Satellite", "Transport", "Channel"})
      std::filesystem::remove(root->root() / "data" / (std::string(name) + ".dat"));
    storeDatabase();
  }
  std::string channelFile() {
    std::ifstream file(root->root() / "data/Channel.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
};

TEST(SearchOptions, WhichOptionsMayStart) {
  struct Case {
    const char* name;
    int32_t mode, lnb;
    std::vector<uint32_t> satellites, transponders;
    bool valid;
  } cases[] = {
      {"LNB chosen", kModeLnb, 0x10001, {}, {}, true},
      {"no LNB", kModeLnb, -1, {}, {}, false},
      {"satellites selected", kModeSatellites, -1, {1}, {}, true},
      {"no satellite", kModeSatellites, -1, {}, {}, false},
      {"transponders of satellites", kModeTransponders, -1, {1}, {10}, true},
      {"satellites without transponders", kModeTransponders, -1, {1}, {}, false},
      {"mode 3", kModeRefused, -1, {1}, {10}, false},
      {"network search without satellite", kModeNetwork, -1, {}, {}, false},
      {"rescan without satellite", kModeRescan, -1, {}, {}, false},
      {"rescan with a satellite", kModeRescan, -1, {2}, {}, true},
      {"scanner-built list without satellite", kModeNetworkBuilt, -1, {}, {}, false},
      {"multiplex selected", kModeMultiplex, -1, {}, {30}, true},
      {"no multiplex", kModeMultiplex, -1, {}, {}, false},
      {"stream without selection", kModeStream, -1, {}, {}, false},
      {"mode 9 without selection", kModeMultiplex9, -1, {}, {}, false},
      {"full search", kModeFull, -1, {}, {}, true},
      {"full search 11", kModeFull11, -1, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions o;
    o.mode = c.mode;
    o.lnbId = c.lnb;
    o.satellites = c.satellites;
    o.transponders = c.transponders;
    EXPECT_EQ(searchOptionsValid(o), c.valid);
  }
  EXPECT_TRUE(searchReplacesAtOnce(kModeFull, true));
  EXPECT_TRUE(searchReplacesAtOnce(kModeFull11, true));
  EXPECT_TRUE(searchReplacesAtOnce(kModeSatellites, false));
  EXPECT_FALSE(searchReplacesAtOnce(kModeSatellites, true));
}

TEST_F(Search, TransportsOfEachMode) {
  // Satellite 1's LNB on input 0 is 0x10001; satellite 2 has another.
  for (auto [id, lnb] : {std::pair{1u, 0x10001}, {2u, 0x10002}}) {
    RecordRef<Satellite> s = Records<Satellite>::get(id);
    ASSERT_TRUE(s);
    s->lnbId[0] = lnb;
  }
  struct Case {
    const char* name;
    int32_t kind, mode, lnb;
    std::vector<uint32_t> satellites, transponders, scanned;
  } cases[] = {
      {"LNB's satellites", 1, kModeLnb, 0x10001, {}, {}, {10, 11}},
      {"satellites in selection order", 1, kModeSatellites, -1, {2, 1}, {}, {20, 10, 11}},
      {"selected transponders", 1, kModeTransponders, -1, {1}, {11}, {11}},
      {"rescan of a satellite", 1, kModeRescan, -1, {2}, {}, {20}},
      {"full cable search", 2, kModeFull, -1, {}, {}, {30}},
      {"full IP search", 8, kModeFull11, -1, {}, {}, {40}},
      {"full terrestrial search, nothing stored", 4, kModeFull, -1, {}, {}, {}},
      {"multiplex", 2, kModeMultiplex, -1, {}, {30}, {30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions o;
    o.kind = c.kind;
    o.mode = c.mode;
    o.lnbId = c.lnb;
    o.satellites = c.satellites;
    o.transponders = c.transponders;
    EXPECT_EQ(searchTransports(o), c.scanned);
  }
  EXPECT_EQ(searchChannelsOf({10, 11}), (std::vector<uint32_t>{100, 101}));
}

Channel* found(uint32_t transport, uint16_t service, const char16_t* name, bool radio = false) {
  auto* c = recordNew<Channel>(0);
  c->transportId = transport;
  c->serviceId = service;
  c->name = name;
  c->radio = radio;
  c->number = c->firstNumber = 0xFFFF;
  c->videoPid = 0x100;
  return c;
}

// Satellite 1's transports 10 and 11 were searched again: 100 was found again on 10 with a new name,
// 150 is new there, 101 on 11 was not found. The table on air decides what becomes of 101.
TEST_F(Search, ReplaceModeRemovesOnlyWhatTheSearchPutInQuestion) {
  struct OnAir {
    uint32_t transport;
    std::vector<uint16_t> services;
    bool came;
  };
  struct Case {
    const char* name;
    bool replace;
    OnAir onAir;
    std::vector<uint32_t> kept;  // of 100, 101, 200, 300
    bool hidden101;
  } cases[] = {
      {"not found, not listed: removed", true, {11, {}, true}, {100, 200, 300}, false},
      {"listed by its own transport: kept hidden", true, {11, {101}, true}, {100, 101, 200, 300}, true},
      {"its service id on another transport: removed", true, {20, {101}, true}, {100, 200, 300}, false},
      {"no table came: removed", true, {0, {}, false}, {100, 200, 300}, false},
      {"keeping the list: nothing removed", false, {11, {}, true}, {100, 101, 200, 300}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    {
      RecordRef<Channel> kept = channelById(100);
      kept->favourites = 0x5;
      kept->skip = true;
    }
    std::vector<Channel*> tv = {found(10, 100, u"Renamed"), found(10, 150, u"New one")};
    std::vector<Channel*> radio = {found(10, 151, u"Radio one", true)};
    SearchSave save;
    save.tv = tv;
    save.radio = radio;
    save.replace = c.replace;
    save.remembered = searchChannelsOf({10, 11});
    OnAir onAir = c.onAir;
    save.patUser = &onAir;
    save.patOnAir = [](uint32_t* transport, std::vector<uint16_t>* services, void* user) {
      auto* a = static_cast<OnAir*>(user);
      *transport = a->transport;
      *services = a->services;
      return a->came;
    };
    EXPECT_EQ(searchSaveChannels(save), 1);
    for (Channel* ch : tv) object_delete(ch);
    for (Channel* ch : radio) object_delete(ch);
    reload();

    std::vector<uint32_t> old;
    for (uint32_t id : channelIds())
      if (id == 100 || id == 101 || id == 200 || id == 300) old.push_back(id);
    EXPECT_EQ(old, c.kept);
    RecordRef<Channel> again = channelById(100);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, u"Renamed");
    EXPECT_EQ(again->number, 1);
    EXPECT_EQ(again->favourites, 0x5);
    EXPECT_TRUE(again->skip);
    EXPECT_EQ(again->serviceFlags & kServiceNotOffered, 0);
    if (RecordRef<Channel> hidden = channelById(101)) {
      EXPECT_EQ((hidden->serviceFlags & kServiceNotOffered) != 0, c.hidden101);
    }
    // The new ones: TV after the highest TV number, radio first of its list.
    int newTv = 0, newRadio = 0;
    consumeRecords<Channel>(Records<Channel>::list(), [&](Channel* ch) {
      if (ch->serviceId == 150) newTv = ch->number;
      if (ch->serviceId == 151) newRadio = ch->number;
    });
    EXPECT_EQ(newTv, 5);
    EXPECT_EQ(newRadio, 1);
  }
}

// A search that found nothing stores nothing, even in replace mode: the channel file stays as it was.
TEST_F(Search, NothingFoundTouchesNothing) {
  const std::string before = channelFile();
  ASSERT_FALSE(before.empty());
  SearchSave save;
  save.replace = true;
  save.remembered = searchChannelsOf({10, 11, 20, 30});
  EXPECT_EQ(searchSaveChannels(save), 0);
  EXPECT_EQ(channelFile(), before);
  EXPECT_EQ(channelIds(), (std::vector<uint32_t>{100, 101, 200, 300}));
}

TEST(SearchKeeps, ChannelTypeRow) {
  Channel* free = recordNew<Channel>(1);
  Channel* scrambled = recordNew<Channel>(2);
  scrambled->scrambled = true;
  EXPECT_TRUE(searchKeeps(kTypeAll, *free));
  EXPECT_TRUE(searchKeeps(kTypeAll, *scrambled));
  EXPECT_TRUE(searchKeeps(kTypeFreeToAir, *free));
  EXPECT_FALSE(searchKeeps(kTypeFreeToAir, *scrambled));
  EXPECT_FALSE(searchKeeps(kTypeScrambled, *free));
  EXPECT_TRUE(searchKeeps(kTypeScrambled, *scrambled));
  object_delete(free);
  object_delete(scrambled);
}

// --- The search windows on the headless screen ---

class SearchWindows : public Search {
 protected:
  ChannelSearch* open(int32_t kind) {
    ChannelSearch* s = channelSearchNew(kind, nullptr);
    if (!s) return nullptr;
    desktopShowAndFocus(desktop, s);
    cycles(1);
    monitor = s->monitor;
    return s;
  }
  // The signal monitor has ended (it ends on its own once its window is gone).
  void TearDown() override {
    for (Widget* w = desktopTopWindow(desktop); w; w = desktopTopWindow(desktop)) widgetDestroy(w);
    for (int waited = 0; monitor && !monitor->done && waited < 20000; waited += 10) process_sleep(10);
    EXPECT_TRUE(!monitor || monitor->done);
    Search::TearDown();
  }
  // The signal monitor has ended.
  void waitMonitor() {
    for (int waited = 0; monitor && !monitor->done && waited < 20000; waited += 10) process_sleep(10);
    ASSERT_TRUE(!monitor || monitor->done);
  }
  std::shared_ptr<SearchMonitor> monitor;
};

// The transports a tuning double was asked for, in order; every one locks.
struct TuneLog {
  std::mutex lock;
  std::vector<uint32_t> asked;
  static TuneLog& get() {
    static TuneLog log;
    return log;
  }
  static ScanTuning tuning() {
    ScanTuning t;
    t.tune = [](const Transport* transport, void*) {
      std::lock_guard<std::mutex> hold(get().lock);
      get().asked.push_back(transport->serial);
      return true;
    };
    return t;
  }
  std::vector<uint32_t> taken() {
    std::lock_guard<std::mutex> hold(lock);
    return asked;
  }
};

// The kind of a search opened without one follows the product variant; the title says which.
TEST_F(SearchWindows, KindAndTitleByVariant) {
  struct Case {
    int variant;
    int32_t title;
  } cases[] = {{5, STR_SEARCH_SATELLITE}, {3, STR_SEARCH_CABLE}, {2, STR_SEARCH_TERRESTRIAL}, {8, STR_SEARCH_IP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    setVariant(c.variant);
    auto* s = object_create<ChannelSearch>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title->titleId, c.title);
    widgetDestroy(s);
  }
  setVariant(11);
  EXPECT_EQ(object_create<ChannelSearch>(), nullptr);
}

// Options that do not allow a start say so and start nothing.
TEST_F(SearchWindows, InvalidOptionsStartNothing) {
  ChannelSearch* s = open(1);
  ASSERT_TRUE(s);
  cycles(1);
  struct Case {
    int32_t mode;
    std::vector<uint32_t> satellites;
  } cases[] = {
      {kModeTransponders, {1, 2}},  // no transponder selected
      {kModeNetwork, {}},           // the network searches need a chosen satellite
      {kModeNetworkBuilt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    {
      GuiLockGuard lock;  // the signal monitor reads the options
      ASSERT_TRUE(formSelectOption(s->form, kRowMode, c.mode));
      channelSearchSetSatellites(s, c.satellites);
    }
    keys({kKeyOk});
    ASSERT_EQ(top(), "MessagePrompt");
    EXPECT_EQ(static_cast<MessagePrompt*>(desktopTopWindow(desktop))->text, resString(STR_SEARCH_INVALID));
    keys({kKeyOk});
    EXPECT_EQ(top(), "ChannelSearch");
  }
}

// A search that finds nothing (no transport to search here) ends at once; OK closes both windows and
// the channel file stays byte for byte as it was, although a full search replaces.
TEST_F(SearchWindows, NothingFoundClosesWithoutSaving) {
  const std::string before = channelFile();
  ChannelSearch* s = open(4);
  ASSERT_TRUE(s);
  keys({kKeyOk});
  cycles(2);
  ASSERT_EQ(top(), "ChannelSearchResult");
  auto* result = static_cast<ChannelSearchResult*>(desktopTopWindow(desktop));
  EXPECT_TRUE(result->finished);
  EXPECT_TRUE(result->replace);
  keys({kKeyOk});
  cycles(2);
  EXPECT_EQ(top(), "");
  EXPECT_EQ(channelFile(), before);
}

// The search task and the window together: every transport fails to tune here (no stream files), so
// the task steps through them, the window follows its progress to the end, and a stop asked while it
// runs ends it too; either way nothing was found and nothing is saved.
TEST_F(SearchWindows, TaskRunsToItsEndOrStops) {
  const std::string before = channelFile();
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    ChannelSearch* s = open(1);
    ASSERT_TRUE(s);
    keys({kKeyOk});
    cycles(2);
    ChannelSearchResult* result = nullptr;
    {
      GuiLockGuard lock;
      result = object_as<ChannelSearchResult>(desktopTopWindow(desktop));
    }
    ASSERT_TRUE(result);
    if (stop) keys({kKeyExit});
    bool finished = false;
    for (int waited = 0; !finished && waited < 60000; waited += 20) {
      cycles(1);
      process_sleep(20);
      GuiLockGuard lock;
      finished = result->finished;
    }
    ASSERT_TRUE(finished);
    {
      GuiLockGuard lock;
      EXPECT_EQ(result->run->progress, 100);
      EXPECT_EQ(result->run->done == int(result->run->transports.size()), !stop);
      EXPECT_FALSE(searchResultFound(result));
    }
    keys({kKeyOk});
    cycles(2);
    EXPECT_EQ(top(), "");
    for (int waited = 0; monitor && !monitor->done && waited < 20000; waited += 10) process_sleep(10);
  }
  EXPECT_EQ(channelFile(), before);
}

// The signal monitor steps through every transport the options name, one a second, and starts over.
TEST_F(SearchWindows, SignalMonitorCyclesThroughTheTransports) {
  {
    std::lock_guard<std::mutex> hold(TuneLog::get().lock);
    TuneLog::get().asked.clear();
  }
  scanSetDefaultTuning(TuneLog::tuning);
  ChannelSearch* s = open(1);  // every satellite selected: transports 10, 11 (satellite 1) and 20
  ASSERT_TRUE(s);
  std::vector<uint32_t> asked;
  for (int waited = 0; asked.size() < 4 && waited < 30000; waited += 20) {
    process_sleep(20);
    asked = TuneLog::get().taken();
  }
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(asked.begin(), asked.begin() + 4), (std::vector<uint32_t>{10, 11, 20, 10}));
  {
    GuiLockGuard lock;
    widgetDestroy(s);
  }
  waitMonitor();
  scanSetDefaultTuning(nullptr);
}

// A search window of its own puts the on-screen manager into the application state until it (and
// the result window over it) closes; as a wizard page it leaves the state alone.
TEST_F(SearchWindows, OutsideTheWizardHoldsTheApplicationState) {
  power_setOn(1);
  OSDManager* m = appGetOSDManager();
  ASSERT_TRUE(m);
  struct Destroy {
    ~Destroy() { osdManagerDestroy(); }
  } destroy;
  desktopShowAndFocus(desktop, m);
  cycles(1);
  for (bool throughResult : {false, true}) {
    SCOPED_TRACE(throughResult ? "closed with the result window" : "closed with EXIT");
    ChannelSearch* s = open(4);
    ASSERT_TRUE(s);
    EXPECT_EQ(m->stateId, OSD_STATE_APPLICATION);
    EXPECT_EQ(m->nesting, 1);
    if (throughResult) {
      keys({kKeyOk});  // nothing to search: finished at once
      cycles(2);
      EXPECT_EQ(top(), "ChannelSearchResult");
      EXPECT_EQ(m->nesting, 1);
      keys({kKeyOk});
    } else {
      keys({kKeyExit});
    }
    cycles(2);
    EXPECT_EQ(m->stateId, OSD_STATE_TV);
    EXPECT_EQ(m->nesting, 0);
    // Back to viewing: the channel comes back, or, as here without one, the notice says so.
    EXPECT_EQ(noticeShownCode(m->notices), kNoticeNoChannel);
    osdHideNotice(m);
    cycles(1);
    EXPECT_EQ(top(), "OSDManager");
    waitMonitor();
  }
  SearchCaller caller{1, 0};
  ChannelSearch* page = channelSearchNew(1, &caller);
  ASSERT_TRUE(page);
  EXPECT_EQ(m->nesting, 0);
  widgetDestroy(page);
  EXPECT_EQ(m->nesting, 0);
}

// Searching, with the selection dialog opened on the way, leaves the pools as they were once both
// windows have closed.
TEST_F(SearchWindows, PoolsReturnAfterTheWindowsClose) {
  auto round = [&] {
    ChannelSearch* s = open(1);
    ASSERT_TRUE(s);
    ASSERT_TRUE(satelliteSelectionOpen(s));
    cycles(1);
    keys({kKeyOk, kKeyExit});  // one satellite unmarked
    cycles(2);
    ASSERT_EQ(top(), "ChannelSearch");
    keys({kKeyOk});
    cycles(2);
    ChannelSearchResult* result = nullptr;
    {
      GuiLockGuard lock;
      result = object_as<ChannelSearchResult>(desktopTopWindow(desktop));
    }
    ASSERT_TRUE(result);
    bool finished = false;
    for (int waited = 0; !finished && waited < 60000; waited += 20) {
      cycles(1);
      process_sleep(20);
      GuiLockGuard lock;
      finished = result->finished;
    }
    ASSERT_TRUE(finished);
    // The search task lets its run go after telling the window it finished: the last holder here
    // frees it (and its scanner) once the task has ended.
    std::shared_ptr<SearchRun> run;
    {
      GuiLockGuard lock;
      run = result->run;
    }
    keys({kKeyOk});
    cycles(2);
    ASSERT_EQ(top(), "");
    waitMonitor();
    for (int waited = 0; run.use_count() > 1 && waited < 20000; waited += 10) process_sleep(10);
    ASSERT_EQ(run.use_count(), 1);
  };
  round();
  const int pools[] = {POOL_FTA_APPLICATION, POOL_FTA_APPLICATION_ARRAY, POOL_FTA_APPLICATION_OBJECT};
  std::vector<int64_t> before;
  for (int pool : pools) before.push_back(pool_stats(pool).bytesInUse);
  round();
  for (size_t i = 0; i < std::size(pools); i++)
    EXPECT_EQ(pool_stats(pools[i]).bytesInUse, before[i]) << pool_name(pools[i]);
}

}  // namespace

#ifdef ORB_STREAMGEN
// --- The network searches over generated multiplexes ---

// The satellite at 19.2E (id 192) carries two networks. Network A is on air at 11362 MHz and
// 11954 MHz; only 11362 MHz is stored, so only its network information names 11954 MHz. Network B
// is on air at 12604 MHz (stored). Tuning plays the tables the stream generator makes for a transport.
constexpr const char* kNetworks = R"(satellite astra position=19.2E name="Astra"
network 0xFF01 name="Network A"
network 0xFF02 name="Network B"
transport 0x0A01 network=0xFF01 satellite=astra frequency=11362MHz polarisation=H symbolrate=22000 fec=5/6 file=a1.ts
service 0x0A11 type=0x01 name="A One" provider="P" pmt=0x0100 pcr=0x0101
es 0x0101 mpeg2video
es 0x0102 mpeg1audio lang=deu
transport 0x0A02 network=0xFF01 satellite=astra frequency=11954MHz polarisation=H symbolrate=22000 fec=5/6 file=a2.ts
service 0x0A21 type=0x01 name="A Two" provider="P" pmt=0x0100 pcr=0x0101
es 0x0101 mpeg2video
es 0x0102 mpeg1audio lang=deu
service 0x0A22 type=0x02 name="A Radio" provider="P" pmt=0x0110 pcr=0x0111
es 0x0111 mpeg1audio lang=deu
transport 0x0B01 network=0xFF02 satellite=astra frequency=12604MHz polarisation=H symbolrate=22000 fec=5/6 file=b1.ts
service 0x0B11 type=0x01 name="B One" provider="P" pmt=0x0100 pcr=0x0101
es 0x0101 mpeg2video
es 0x0102 mpeg1audio lang=deu
programme minutes=30 title="News"
)";

constexpr uint32_t kAstra = 192;

struct OnAir {
  std::map<uint32_t, std::vector<streamgen::Bytes>> sections;  // by frequency (MHz)
  static OnAir& get() {
    static OnAir air;
    return air;
  }
  // The tables a receiver reads from each multiplex: PAT, PMTs, the network's NIT, the SDT.
  void build() {
    streamgen::Fixture fixture;
    std::string error;
    ASSERT_TRUE(streamgen::parseFixture(kNetworks, fixture, error)) << error;
    for (const streamgen::Transport& t : fixture.transports) {
      auto& tables = sections[t.delivery.frequencyKhz / 1000];
      tables.clear();
      for (const streamgen::TableGroup& group : streamgen::planStream(fixture, t, 1364299200).tables)
        for (const streamgen::Bytes& s : group.sections)
          if (s[0] == 0x00 || s[0] == 0x02 || s[0] == 0x40 || s[0] == 0x42) tables.push_back(s);
    }
  }
  static ScanTuning tuning() {
    ScanTuning t;
    t.tune = [](const Transport* transport, void*) {
      auto at = get().sections.find(transport->frequency);
      if (transport->satelliteId != kAstra || at == get().sections.end()) return false;
      siStartInput(0, false);
      for (const streamgen::Bytes& s : at->second) siStoreSection(0, s.data(), int(s.size()));
      return true;
    };
    return t;
  }
};

// Mode 1 scans the stored transports; the network search (4) also walks each one's network, so it
// finds the transport only the network names; the quick network search (8) walks the network of the
// first transport alone.
TEST_F(SearchWindows, NetworkSearchesFollowTheNetworkInformation) {
  ASSERT_NO_FATAL_FAILURE(OnAir::get().build());
  scanSetDefaultTuning(OnAir::tuning);
  using Found = std::set<std::pair<uint16_t, bool>>;  // service id, radio
  struct Case {
    int32_t mode;
    Found found;
  } cases[] = {
      {kModeSatellites, {{0x0A11, false}, {0x0B11, false}}},
      {kModeNetwork, {{0x0A11, false}, {0x0A21, false}, {0x0A22, true}, {0x0B11, false}}},
      {kModeNetworkBuilt, {{0x0A11, false}, {0x0A21, false}, {0x0A22, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fresh();
    auto* astra = recordNew<Satellite>(kAstra);
    astra->name = u"Astra";
    astra->position = 1920;
    ASSERT_TRUE(Records<Satellite>::add(astra));
    for (auto [id, frequency] : {std::pair{50u, 11362u}, {51u, 12604u}}) {
      auto* t = recordNew<Transport>(id);
      t->satelliteId = kAstra, t->frequency = frequency, t->symbolRate = 22000, t->polarisation = 1;
      t->fec = kFecAutomatic;
      ASSERT_TRUE(Records<Transport>::add(t));
    }
    ChannelSearch* s = open(1);
    ASSERT_TRUE(s);
    {
      GuiLockGuard lock;
      ASSERT_TRUE(formSelectOption(s->form, kRowMode, c.mode));
      channelSearchSetSatellites(s, {kAstra});
    }
    keys({kKeyOk});
    cycles(2);
    ChannelSearchResult* result = nullptr;
    {
      GuiLockGuard lock;
      result = object_as<ChannelSearchResult>(desktopTopWindow(desktop));
    }
    ASSERT_TRUE(result);
    bool finished = false;
    for (int waited = 0; !finished && waited < 120000; waited += 20) {
      cycles(1);
      process_sleep(20);
      GuiLockGuard lock;
      finished = result->finished;
    }
    ASSERT_TRUE(finished);
    Found found;
    {
      GuiLockGuard lock;
      for (bool radio : {false, true})
        for (const Channel* channel : result->found[radio]) found.insert({channel->serviceId, radio});
    }
    EXPECT_EQ(found, c.found);
    {
      GuiLockGuard lock;
      for (Widget* w = desktopTopWindow(desktop); w; w = desktopTopWindow(desktop)) widgetDestroy(w);
    }
    waitMonitor();
  }
  scanSetDefaultTuning(nullptr);
}
#endif  // ORB_STREAMGEN

// The help bar shows the row's own keys and the search keys that apply there: select satellites on
// the satellite row, the transponders once satellites are selected.
TEST_F(SearchWindows, HelpShowsTheKeysOfTheRow) {
  ChannelSearch* s = open(1);
  ASSERT_TRUE(s);
  // Whether the help bar shows a text.
  auto shows = [&](int32_t text) {
    GuiLockGuard lock;
    const HelpDescription* help = s->helpBar ? s->helpBar->help : nullptr;
    for (int32_t r = 0; help && r < help->rowCount; r++)
      for (const HelpItem* i = help->rows[r].items; i && i->type != kHelpEnd; i++)
        if (i->type == kHelpText && i->value == text) return true;
    return false;
  };
  struct Step {
    const char* name;
    std::vector<intptr_t> keys;
    std::vector<uint32_t> satellites;
    bool select, transponders;
  } steps[] = {
      {"mode row, none selected", {}, {}, false, false},
      {"satellite row", {kKeyDown, kKeyDown}, {}, true, false},
      {"satellite row, one selected", {}, {1}, true, true},
      {"LNB row, one selected", {kKeyUp}, {1}, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    {
      GuiLockGuard lock;
      channelSearchSetSatellites(s, step.satellites);
    }
    for (intptr_t key : step.keys) keys({key});
    cycles(1);
    EXPECT_TRUE(shows(STR_HELP_SEARCH));
    EXPECT_TRUE(shows(STR_HELP_CHANGE)) << "the row's own keys";
    EXPECT_EQ(shows(STR_SEARCH_HELP_SELECT), step.select);
    EXPECT_EQ(shows(STR_SEARCH_HELP_TRANSPONDERS), step.transponders);
  }
}
