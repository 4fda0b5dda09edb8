// The EPG cache file: round trip through the SI manager's store, the states, the size limit, disk
// mode, and every kind of broken file (read as far as it is sound, then set aside).
#include "broadcast/epg/epg_cache.h"

#include <filesystem>
#include <fstream>

#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "devices/demux/demux.h"
#include "devices/storage/storage.h"
#include "epg_fixture.h"
#include "store/config/config.h"
#include "support/temp_root.h"
#include "unit/si/ts_build.h"

using eit::Bytes;

namespace {

// The transport that load and save pass on; the file name the round trip expects,
// "12480_1_1092_epg.si", is built from these three values.
constexpr uint32_t kFrequency = 12480;
constexpr uint16_t kOnid = 1, kTsid = 1092;

// Builds one EIT section for service sid with section number `number`. Event i gets id number*16+i
// and starts number*10800 s plus i*600 s after the base. For example, number 8 and i 1 give id 129
// and start 1700086400+600. The textBytes argument sets the short-event text size, which the
// size-limit test uses to make large sections.
Bytes scheduleSection(uint16_t sid, uint8_t number, int events = 2, int textBytes = 20, uint8_t table = 0x50) {
  std::vector<eit::Event> list;
  for (int i = 0; i < events; ++i)
    list.push_back({uint16_t(number * 16 + i), 1700000000u + number * 10800u + i * 600u, 600,
                    eit::shortEvent(eit::text("Event"), Bytes(static_cast<size_t>(textBytes), 'x'))});
  eit::Header h{table, sid};
  h.number = number;
  return eit::section(h, list);
}

// A cache entry is the store name that si_entryName gives the section, with its terminating zero,
// followed by the section bytes unchanged. The name must fit the 40-byte buffer.
Bytes entryOf(const Bytes& s) {
  char name[40];
  EXPECT_TRUE(si_entryName(s.data(), name, sizeof name));
  Bytes e(name, name + std::strlen(name) + 1);
  e.insert(e.end(), s.begin(), s.end());
  return e;
}

// Every expected file starts with these 32 banner bytes; the broken cases flip one bit of them or
// cut them to 20.
Bytes banner() { return Bytes(kEpgCacheBanner, kEpgCacheBanner + 32); }

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Names of the stored schedule sections, in store order.
std::vector<std::string> storedSchedule() {
  std::vector<std::string> names;
  siWithStore(
      0,
      [](const SiStore* store, void* user) {
        // A store without an entries list yields no names. The 10-character prefix check leaves
        // present/following entries out of the count.
        for (ListNode* n = store->entries ? store->entries->first : nullptr; n; n = n->next)
          if (std::strncmp(n->key, "EIT_SCHED_", 10) == 0)
            static_cast<std::vector<std::string>*>(user)->push_back(n->key);
      },
      &names);
  return names;
}

// The disk is marked present and disk mode is queried before EpgTest::SetUp records its pool
// baselines. Each test then starts input 0 again and gets the cache path under its own temporary
// root.
class EpgCache : public EpgTest {
 protected:
  void SetUp() override {
    storage_setPresent("hdd", 1);
    epgDiskMode();  // the configuration record (and its texts) exist before the pools are counted
    EpgTest::SetUp();
    siStartInput(0, false);
    path = root.host(epgCachePath(kFrequency, kOnid, kTsid));
  }
  // Restarting input 0 gives back everything stored. Only after that can POOL_SIMAN be required to
  // be empty, before EpgTest checks its own pools.
  void TearDown() override {
    siStartInput(0, false);
    storage_setPresent("hdd", 1);
    EXPECT_EQ(pool_stats(POOL_SIMAN).bytesInUse, 0);
    EpgTest::TearDown();
  }
  // The cache folder does not exist in a fresh root, so it is created before the whole file is
  // written.
  void writeFile(const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A missing file reads as an empty vector, because the unopened stream yields no characters.
  Bytes readFile() {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  // Both calls act on input 0 with the fixed transport and return an entry count, or -1, as the
  // tests check.
  int load() { return epgCacheLoad(0, kFrequency, kOnid, kTsid); }
  int save() { return epgCacheSave(0, kFrequency, kOnid, kTsid); }

  TempRoot root;
  std::string path;
};

}  // namespace

TEST_F(EpgCache, RoundTripAndStates) {
  EXPECT_EQ(epgCachePath(12480, 65535, 1092), "\\pqn\\kelvo\\app\\kelvo\\flash\\hdd\\cache/12480_65535_1092_epg.si");
  EXPECT_EQ(load(), -1);  // no file yet: the schedule filter starts all the same
  EXPECT_EQ(siEpgCacheState(0), 2);
  // a and b are sections 0 and 8 of service 1, and c is table 0x51 for service 2. pf is
  // present/following, so three schedule names are expected.
  Bytes a = scheduleSection(1, 0), b = scheduleSection(1, 8), c = scheduleSection(2, 0, 2, 20, 0x51);
  Bytes pf = eit::section({0x4E, 1}, {{5, 1700000000, 60}});
  // The sections are stored as b, a, c, pf; the file follows the store order kept in `before`, not
  // this order.
  for (const Bytes* s : {&b, &a, &c, &pf}) siStoreSection(0, s->data(), static_cast<int>(s->size()));
  std::vector<std::string> before = storedSchedule();
  ASSERT_EQ(before.size(), 3u);

  // As these checks show, the state is 2 after a load or resume, 1 while paused, and 0 after a
  // save.
  epgPause(0);
  EXPECT_EQ(siEpgCacheState(0), 1);
  epgResume(0);
  EXPECT_EQ(siEpgCacheState(0), 2);
  // Saving writes the three schedule entries and removes them from the store; the
  // present/following table is left in place.
  EXPECT_EQ(save(), 3);
  EXPECT_EQ(siEpgCacheState(0), 0);
  EXPECT_TRUE(storedSchedule().empty());
  SiTable* pfKept = siGetEitPf(1, 0);  // present/following stays
  EXPECT_EQ(siTable_count(pfKept), 1);
  siFreeTable(pfKept);
  epgResume(0);  // saved: nothing to resume
  EXPECT_EQ(siEpgCacheState(0), 0);
  EXPECT_EQ(save(), -1);  // nothing loaded since

  Bytes file = readFile();
  Bytes expected = banner();
  for (const std::string& name : before) {
    // Each expected entry is chosen by its stored name; c, the only 0x51 section, is the remaining
    // case.
    const Bytes& s = name == "EIT_SCHED_50_0001_00" ? a : name == "EIT_SCHED_50_0001_08" ? b : c;
    Bytes e = entryOf(s);
    expected.insert(expected.end(), e.begin(), e.end());
  }
  EXPECT_EQ(file, expected);
  // The folder must hold at least one file, and every file in it must be the cache itself.
  EXPECT_TRUE(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()) !=
              std::filesystem::directory_iterator());
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    EXPECT_EQ(entry.path().filename().string(), "12480_1_1092_epg.si");  // no temporary file left

  // Load refills an empty store with the same names in the same order, and the file stays where it
  // is.
  siStartInput(0, false);
  EXPECT_EQ(load(), 3);
  EXPECT_EQ(storedSchedule(), before);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(EpgCache, OnlyInDiskMode) {
  Bytes a = scheduleSection(1, 0);
  writeFile(cat({banner(), entryOf(a)}));
  storage_setPresent("hdd", 0);
  // Without the disk, load fails and leaves state 0: the schedule filter is not started at all.
  EXPECT_EQ(load(), -1);
  EXPECT_EQ(siEpgCacheState(0), 0);
  EXPECT_TRUE(storedSchedule().empty());
  storage_setPresent("hdd", 1);
  // The configuration takes a value only when it is saved: its folder in this test's root.
  std::filesystem::create_directories(root.host("data"));
  Configuration* copy = configCopy();
  copy->diskOption = 1;
  ASSERT_EQ(configStore(copy), 1);
  // The disk option shows in epgDiskMode only after configStore, so each change is stored before
  // it is checked.
  EXPECT_FALSE(epgDiskMode());
  EXPECT_EQ(load(), -1);
  copy->diskOption = 0;
  ASSERT_EQ(configStore(copy), 1);
  object_delete(copy);
  EXPECT_TRUE(epgDiskMode());
  EXPECT_EQ(load(), 1);
}

TEST_F(EpgCache, SaveStopsAfterTheEntryThatPassesOneMebibyte) {
  EXPECT_EQ(load(), -1);
  int stored = 0;
  for (int i = 0; i < 560; ++i) {  // about 2 MB of sections of some 3.8 kB
    // Services come from i/256 and section numbers from i%256, so all 560 names differ. For
    // example, i 300 gives service 2, section 44.
    Bytes s = scheduleSection(static_cast<uint16_t>(1 + i / 256), static_cast<uint8_t>(i % 256), 14, 240);
    stored += siStoreSection(0, s.data(), static_cast<int>(s.size())) == SiPut::Stored;
  }
  ASSERT_EQ(stored, 560);
  int sectionBytes = 0, written = save();
  Bytes file = readFile();
  // The scan walks the written file, and the callback adds up each section's total length.
  EpgCacheScan scan = epgCacheScan(
      file.data(), static_cast<int32_t>(file.size()),
      [](const uint8_t* s, int n, void* user) { *static_cast<int*>(user) += si_sectionTotal(s) + 0 * n; },
      &sectionBytes);
  EXPECT_TRUE(scan.sound);
  EXPECT_EQ(scan.entries, written);
  // Save stops after the entry that takes the total past kEpgCacheLimit, so the excess is under
  // one section. The sections left unsaved are still gone from the store.
  EXPECT_GT(sectionBytes, kEpgCacheLimit);
  EXPECT_LT(sectionBytes, kEpgCacheLimit + 4096);
  EXPECT_LT(written, 560);
  EXPECT_TRUE(storedSchedule().empty());
}

TEST_F(EpgCache, BrokenFilesAreReadAsFarAsTheyAreSound) {
  Bytes a = scheduleSection(1, 0), b = scheduleSection(1, 8), c = scheduleSection(2, 0);
  Bytes ea = entryOf(a), eb = entryOf(b), ec = entryOf(c);
  Bytes badBanner = banner();
  // A single flipped bit in the banner is enough to reject the whole file.
  badBanner[10] ^= 1;
  Bytes badCrc = eb;
  // The entry's last byte is the section's last CRC byte, so flipping it makes the section fail
  // its check.
  badCrc[eb.size() - 1] ^= 0xFF;
  Bytes renamed = eb;
  renamed[0] = 'X';
  // A valid name for service 9, section 8, followed by section b of service 1: the name and the
  // section disagree.
  Bytes otherName =
      cat({Bytes{'E', 'I', 'T', '_', 'S', 'C', 'H', 'E', 'D', '_', '5', '0', '_', '0', '0', '0', '9', '_', '0', '8', 0},
           b});
  Bytes longLength = eb;
  // eb's name is 20 characters plus its zero, so the section starts at offset 21. Bytes 22 and 23
  // hold section_length, which is set as high as it goes.
  longLength[21 + 1] = 0xFF, longLength[21 + 2] = 0xFF;  // section_length past the end of the file
  Bytes pfEntry = entryOf(eit::section({0x4E, 1}, {{5, 1700000000, 60}}));
  // An event-less schedule section is passed over without marking the file broken: the file is
  // kept, and the entries on either side are loaded.
  Bytes emptySection = entryOf(eit::section({0x50, 1, 2, 3, 0, 9}, {}));
  struct {
    const char* what;
    Bytes file;
    int taken;   // load's result
    int stored;  // schedule sections in the store after it
    bool setAside;
  } cases[] = {
      {"whole", cat({banner(), ea, eb, ec}), 3, 3, false},
      {"banner only", banner(), 0, 0, false},
      {"banner differs by one byte", cat({badBanner, ea}), -1, 0, true},
      {"shorter than the banner", Bytes(kEpgCacheBanner, kEpgCacheBanner + 20), -1, 0, true},
      {"cut inside a section", cat({banner(), ea, Bytes(eb.begin(), eb.end() - 7)}), 1, 1, true},
      {"cut inside a name", cat({banner(), ea, Bytes(eb.begin(), eb.begin() + 6)}), 1, 1, true},
      {"cut inside a header", cat({banner(), ea, Bytes(eb.begin(), eb.begin() + 22)}), 1, 1, true},
      {"name without its end", cat({banner(), ea, Bytes(300, 'E')}), 1, 1, true},
      {"length past the end", cat({banner(), ea, longLength, ec}), 1, 1, true},
      {"damaged section", cat({banner(), ea, badCrc, ec}), 1, 1, true},
      {"not a schedule name", cat({banner(), ea, renamed, ec}), 1, 1, true},
      {"name of another section", cat({banner(), ea, otherName, ec}), 1, 1, true},
      {"present/following entry", cat({banner(), ea, pfEntry, ec}), 1, 1, true},
      {"section without events skipped", cat({banner(), ea, emptySection, ec}), 2, 2, false},
  };
  // Load keeps every entry before the first unsound one and then renames the file to path plus
  // ".bad". Each case therefore starts with no .bad file and an empty store.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path + ".bad");
    writeFile(c.file);
    siStartInput(0, false);
    EXPECT_EQ(load(), c.taken);
    EXPECT_EQ(static_cast<int>(storedSchedule().size()), c.stored);
    EXPECT_EQ(siEpgCacheState(0), 2);  // the schedule filter runs in any case
    EXPECT_EQ(std::filesystem::exists(path + ".bad"), c.setAside);
    EXPECT_EQ(std::filesystem::exists(path), !c.setAside);
  }
}

TEST_F(EpgCache, InDiskModeTheCacheOwnsTheEventFilter) {
  epgInit();  // the SI manager asks the EPG code whether the disk is there
  struct Unhook {
    ~Unhook() { siSetDiskPresentHook(nullptr); }
  } unhook;
  siStartInput(0, true);
  auto filters = [](uint16_t pid) {
    size_t n = 0;
    // Counts the demux filters on this PID that input 0 owns.
    for (int f = 0; f < kDemuxFilters; ++f) n += demux_filterPid(f) == pid && demux_filterOwner(f) == 0;
    return n;
  };
  EXPECT_EQ(filters(0x12), 0u);  // no present/following filter of its own
  EXPECT_EQ(load(), -1);
  // Even without a file, load opens exactly one filter on PID 0x12 for the cache.
  EXPECT_EQ(filters(0x12), 1u);
  // Present/following (other transports not) and schedule arrive through the cache's filter.
  Bytes pf = eit::section({0x4E, 1}, {{5, 1700000000, 60}});
  Bytes other = eit::section({0x4F, 1, 9, 9}, {{6, 1700000000, 60}});
  Bytes a = scheduleSection(1, 0), b = scheduleSection(1, 8);
  Packetizer packets{0x12};
  // All four sections arrive as packets on PID 0x12. The other transport's 0x4F section is not
  // kept, so only pf, a and b remain.
  for (const Bytes& p : packets.packets({pf, other, a, b}, true)) demux_processPacket(0, p.data());
  EXPECT_EQ(storedSchedule().size(), 2u);
  SiTable* kept = siGetEitPf(1, 0);
  EXPECT_EQ(siTable_count(kept), 1);
  siFreeTable(kept);
  kept = siGetEitPfOther(9, 9, 1, 0);
  EXPECT_EQ(kept, nullptr);
  siFreeTable(kept);

  EXPECT_EQ(save(), 2);
  // Saving closes the cache's filter, and the next load opens it again.
  EXPECT_EQ(filters(0x12), 0u);
  siStartInput(0, true);
  EXPECT_EQ(load(), 2);
  EXPECT_EQ(storedSchedule().size(), 2u);
}
