// Whole scans over tables handed to the SI manager's store: a tuning double files the tables of the
// multiplex it "tunes", a pause double counts the 200 ms steps (and can act at one of them), so no
// test waits or depends on timing.
#include "broadcast/scan/scanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "broadcast/scan/nit_reader.h"
#include "broadcast/si/si_manager.h"
#include "gui/theme/resources.h"
#include "runtime/text/utf8.h"
#include "scan_tables.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/config/config.h"
#include "store/containers/linked_list.h"
#include "support/temp_root.h"
#include "unit/text/charset_fixture.h"

using namespace scantest;

namespace {

// Copies the text through the runtime's UTF-8 helper. A null result from wstr_toUtf8 becomes an
// empty string, and the helper's buffer goes back to wstr_freeUtf8 once it has been copied.
std::string utf8(const RecordText& t) {
  char* s = wstr_toUtf8(t.c_str());
  std::string out = s ? s : "";
  wstr_freeUtf8(s);
  return out;
}

// A snapshot of the Channel fields the tests check. It is taken in collect because the channel is
// deleted there. audio keeps only the number of audio entries, not the entries.
struct Found {
  uint16_t serviceId;
  std::string name;
  uint16_t number;
  bool radio;
  uint16_t flags;
  uint32_t transportId;
  uint16_t videoPid;
  size_t audio;
};

// Each test drives a real scanner whose tuning and pausing come back to this fixture. Tests set up
// tables in multiplexes, atPause or refuseAfter, run a scan, then inspect found, tuned, pauses and
// ends.
class ScanTest : public TempRootTest {
 protected:
  // useFixtureTables comes first, before any table or record is touched. siStartInput(0, false) is
  // the same call tune makes before it files a multiplex.
  void SetUp() override {
    useFixtureTables();
    std::filesystem::create_directories(root() / "data");
    siStartInput(0, false);
    ScanTuning tuning;
    // Captureless lambdas convert to the plain function pointers ScanTuning holds, so the fixture
    // reaches itself through tuning.user.
    tuning.tune = [](const Transport* t, void* user) { return static_cast<ScanTest*>(user)->tune(t); };
    tuning.pause = [](int ms, void* user) { static_cast<ScanTest*>(user)->pause(ms); };
    tuning.user = this;
    scanner = scannerCreate(tuning);
    // A failing ASSERT here only leaves SetUp; gtest then skips the test body.
    ASSERT_NE(scanner, nullptr);
  }
  // The scanner is deleted before input 0 is restarted and the repositories are closed.
  void TearDown() override {
    object_delete(scanner);
    siStartInput(0, false);
    repositoryCloseAll();
  }

  // Files the sections as if they had arrived on input 0.
  static void file(const std::vector<Bytes>& sections) {
    // The ASSERT returns from file at the first section the store reports as Failed, so the later
    // sections of that call are never filed.
    for (const Bytes& s : sections) ASSERT_NE(siStoreSection(0, s.data(), static_cast<int>(s.size())), SiPut::Failed);
  }

  // Every requested frequency is recorded, even one with no tables. For such a frequency tune
  // returns false and files nothing. For example, 466000 in the network scan is listed in tuned
  // but yields no services. Otherwise input 0 is restarted before the multiplex's sections are
  // filed.
  bool tune(const Transport* t) {
    tuned.push_back(t->frequency);
    auto it = multiplexes.find(t->frequency);
    if (it == multiplexes.end()) return false;
    siStartInput(0, false);
    file(it->second);
    return true;
  }
  // Every wait step must be 200 ms, so N pauses stand for N × 0.2 s; 10 pauses are 2 s. atPause
  // sees the running count. It is dropped once it returns true, so it acts at one step only.
  void pause(int ms) {
    EXPECT_EQ(ms, 200);
    ++pauses;
    if (atPause && atPause(pauses)) atPause = nullptr;
  }

  // A null channel is the end-of-results call and is only counted. A channel arriving after it
  // fails the test. Each real channel is copied into found and then deleted here. The return value
  // is non-zero once found reaches refuseAfter, which stops the scan. With refuseAfter 1 the first
  // channel already returns 1; 0 never refuses.
  static int collect(Channel* c, void* user) {
    auto* self = static_cast<ScanTest*>(user);
    if (!c) {
      ++self->ends;
      return 0;
    }
    EXPECT_EQ(self->ends, 0) << "a channel after the end call";
    self->found.push_back({c->serviceId, utf8(c->name), c->number, c->radio, c->serviceFlags, c->transportId,
                           c->videoPid, c->audio.size()});
    object_delete(c);
    return self->refuseAfter && static_cast<int>(self->found.size()) >= self->refuseAfter;
  }

  // Changes the LCN option on a copy of the configuration. configStore must report 1 for the
  // change to count.
  static void setLcnOption(uint32_t on) {
    Configuration* c = configCopy();
    c->useLcn = on;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
  }

  // A stored transport (its id is the record's).
  static Transport* addTransport(uint32_t satellite, uint32_t frequency, uint16_t symbolRate, uint16_t fec) {
    // The comma operator sets all four fields in one statement. The record must be added (add
    // returns 1) before its serial is used as the transport id.
    Transport* t = Records<Transport>::create();
    t->satelliteId = satellite, t->frequency = frequency, t->symbolRate = symbolRate, t->fec = fec;
    EXPECT_EQ(Records<Transport>::add(t), 1);
    return t;
  }

  // Service ids in the order collect received them, which is the order the scanner handed them
  // out.
  std::vector<uint16_t> serviceIds() const {
    std::vector<uint16_t> ids;
    for (const Found& f : found) ids.push_back(f.serviceId);
    return ids;
  }

  DVBScanner* scanner = nullptr;
  // Keyed by Transport::frequency in the units the scan uses, such as 459000 for cable or 10744
  // for satellite.
  std::map<uint32_t, std::vector<Bytes>> multiplexes;  // by frequency
  std::vector<uint32_t> tuned;
  int pauses = 0;
  // Cleared by pause after it first returns true.
  std::function<bool(int)> atPause;  // told the pause count; true when done
  std::vector<Found> found;
  int ends = 0;
  // 0 means collect never asks the scanner to stop.
  int refuseAfter = 0;
};

// A PMT with two streams. The first, on PID base, becomes the channel's videoPid (0x0B01 for base
// 0x0B01 below). The second, on base + 1 with a language descriptor, gives one audio entry.
Bytes tvPmt(int program, int base, const std::string& lang = "deu") {
  return pmt(program, base, {{0x02, base, {}}, {0x03, base + 1, language(lang)}});
}

// ------------------------------------------------------------------------------ transponder scan

TEST_F(ScanTest, TransponderScanHandsOutEveryServiceOnce) {
  setLcnOption(0);
  Transport* t = addTransport(192, 10744, 22000, 32);
  // Program 0 and the second PAT entry for 0x101 add no service. 0x103 has no PMT, 0x104 has a PMT
  // with only a data stream, and 0x106 has a PMT but no SDT entry.
  file({pat(0x0A01, {{0, 0x10},
                     {0x101, 0x100},
                     {0x102, 0x110},
                     {0x103, 0x120},
                     {0x104, 0x130},
                     {0x105, 0x140},
                     {0x106, 0x150},
                     {0x101, 0x160}}),
        tvPmt(0x101, 0x101), pmt(0x102, 0x111, {{0x03, 0x111, language("eng")}}),
        pmt(0x104, 0x131, {{0x05, 0x131, desc(0x6F, {})}}), tvPmt(0x105, 0x141), tvPmt(0x106, 0x151),
        sdt(0x0A01, 0xFF01,
            {{0x101, service(0x01, " Erstes")},
             {0x102, service(0x02, "Radio")},
             {0x103, service(0x01, "Ohne PMT")},
             {0x104, service(0x01, "Nur Daten")},
             {0x105, service(0x19, "H.264 HD")}})});
  EXPECT_EQ(scanTransport(scanner, t, collect, this), 5) << "0x104 has neither audio nor video";
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(serviceIds(), (std::vector<uint16_t>{0x101, 0x102, 0x103, 0x105, 0x106}))
      << "named in SDT order, the unnamed one last";
  // found[3] is 0x105, whose SDT service type differs from the plain TV type 0x01 of the others.
  EXPECT_EQ(found[3].flags & kServiceHd, kServiceHd) << "an advanced-codec HD service is HD TV";
  EXPECT_FALSE(found[3].radio);
  EXPECT_EQ(found[0].name, "Erstes");
  EXPECT_FALSE(found[0].radio);
  EXPECT_TRUE(found[1].radio);
  // found[2] is 0x103: named in the SDT but without PMT, it carries both flags and is still handed
  // out.
  EXPECT_EQ(found[2].flags & (kServiceNoPmt | kServiceNotOffered), kServiceNoPmt | kServiceNotOffered);
  EXPECT_FALSE(found[2].radio) << "a TV service without PMT stays TV";
  char* unnamed = wstr_toUtf8(resString(STR_UNNAMED_CHANNEL));
  // 0x106 has no SDT entry, so it takes the resource's unnamed-channel text and comes last.
  EXPECT_EQ(found[4].name, unnamed);
  wstr_freeUtf8(unnamed);
  for (const Found& f : found) {
    // With the LCN option off no service gets a number, so each keeps 0xFFFF.
    EXPECT_EQ(f.number, 0xFFFF);
    EXPECT_EQ(f.transportId, t->serial);
  }
  // 10 steps of 200 ms, the 2 s wait for the missing PMT of 0x103. No other step was taken.
  EXPECT_EQ(pauses, 10) << "only the program without PMT waited, once";
  // The transport learned its ids from the PAT and the SDT, and was saved with them.
  EXPECT_EQ(t->transportStreamId, 0x0A01);
  EXPECT_EQ(t->networkId, 0xFF01);
  uint32_t id = t->serial;
  // Closing the repository before the lookup shows the ids reached the stored record, not just the
  // object in memory.
  repositoryClose("Transport", 0);
  RecordRef<Transport> stored = transportById(id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->networkId, 0xFF01);
}

TEST_F(ScanTest, TransponderScanWithoutTables) {
  setLcnOption(0);
  Transport* t = addTransport(192, 10801, 22000, 32);
  EXPECT_EQ(scanTransport(scanner, t, collect, this), 0);
  EXPECT_EQ(ends, 1) << "the end call also without results";
  // The same 10 steps as the PMT wait above: here nothing at all was filed.
  EXPECT_EQ(pauses, 10) << "the PAT is awaited 2 s";
  EXPECT_TRUE(found.empty());

  // PAT and PMT but no SDT: the service comes unnamed after 3 s.
  pauses = ends = 0;
  file({pat(0x0F02, {{0x0F21, 0x0B00}}), tvPmt(0x0F21, 0x0B01)});
  EXPECT_EQ(scanTransport(scanner, t, collect, this), 1);
  ASSERT_EQ(found.size(), 1u);
  // 15 steps are 3 s spent waiting for an SDT that never comes.
  EXPECT_EQ(pauses, 15);
  EXPECT_EQ(found[0].videoPid, 0x0B01);
}

TEST_F(ScanTest, TransponderScanNumbersByLcnWhenTheOptionIsOn) {
  // A transport never scanned before: its record does not know the multiplex's id, the PAT tells it.
  Transport* t = addTransport(192, 10744, 22000, 32);
  std::vector<Bytes> tables = {pat(0x0A01, {{0x101, 0x100}, {0x102, 0x110}}), tvPmt(0x101, 0x101), tvPmt(0x102, 0x111),
                               sdt(0x0A01, 0xFF01, {{0x101, service(1, "A")}, {0x102, service(1, "B")}})};
  file(tables);
  // The NIT comes late: the scan waits for it up to 10 s after it began.
  Bytes lcnNit = nit(0xFF01, {{0x0A01, 0xFF01, lcns({{0x101, 21}})}, {0x0A02, 0xFF01, lcns({{0x102, 5}})}});
  // The NIT is filed at step 7 (1.4 s into the scan). pauses ending at 7 shows the scan stops
  // waiting on the step where the NIT appears.
  atPause = [&](int n) {
    if (n < 7) return false;
    file({lcnNit});
    return true;
  };
  setLcnOption(1);
  scanTransport(scanner, t, collect, this);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].number, 21);
  EXPECT_EQ(found[1].number, 0xFFFF) << "its LCN belongs to another transport";
  EXPECT_EQ(pauses, 7);

  setLcnOption(0);
  // The NIT stays filed for the second scan, yet with the option off the scan takes no wait steps
  // at all.
  found.clear(), pauses = 0, ends = 0;
  scanTransport(scanner, t, collect, this);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].number, 0xFFFF);
  EXPECT_EQ(pauses, 0) << "no NIT wait without the option";
}

TEST_F(ScanTest, StopDuringThePmtWaitsEndsTheScanAtTheNextStep) {
  setLcnOption(0);
  Transport* t = addTransport(192, 10744, 22000, 32);
  // Only 0x101 has a PMT, so the scan must wait for 0x102 and 0x103.
  file({pat(0x0A01, {{0x101, 0x100}, {0x102, 0x110}, {0x103, 0x120}}), tvPmt(0x101, 0x101),
        sdt(0x0A01, 0xFF01, {{0x101, service(1, "A")}})});
  int stoppedAt = 0;
  // Calls scanStop from inside the third wait step, as another task would.
  atPause = [&](int n) {
    if (n < 3) return false;
    scanStop(scanner);  // from "another task", in the middle of 0x102's wait
    stoppedAt = n;
    return true;
  };
  EXPECT_EQ(scanTransport(scanner, t, collect, this), 1);
  EXPECT_EQ(pauses, stoppedAt) << "no step after the stop";
  EXPECT_EQ(serviceIds(), std::vector<uint16_t>{0x101}) << "what was collected is handed out, unnamed";
  EXPECT_EQ(ends, 1);

  // A new scan starts again; a result callback that returns non-zero stops it, and is not called again.
  found.clear(), ends = 0, pauses = 0;
  file({tvPmt(0x102, 0x111), tvPmt(0x103, 0x121)});
  refuseAfter = 1;
  scanTransport(scanner, t, collect, this);
  // refuseAfter 1 makes collect return 1 on the first channel. No further channel and no end call
  // follow.
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(ends, 0);
}

TEST_F(ScanTest, StopFromAnotherTask) {
  // The scanner's own wait steps; another task stops it while it waits for a PAT that never comes.
  setLcnOption(0);
  // A scanner created without tuning callbacks waits by itself and never calls pause or tune, so
  // this test counts only end calls.
  object_delete(scanner);
  scanner = scannerCreate();
  Transport* t = addTransport(192, 10801, 22000, 32);
  std::atomic<bool> done{false};
  // The thread repeats the stop every 20 ms until the scan returns. A stop that lands before the
  // scan begins is not kept by the next scan (as the previous test shows), so at least one must
  // land during the PAT wait. done is atomic because both threads read or write it.
  std::thread stopper([&] {
    while (!done) {
      scanStop(scanner);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  EXPECT_EQ(scanTransport(scanner, t, collect, this), 0);
  done = true;
  stopper.join();
  EXPECT_EQ(ends, 1);
}

// ---------------------------------------------------------------------------------- network scan

struct NetworkScanTest : ScanTest {
  // Two NIT sections describe three cable transports. Their delivery strings come back as
  // frequencies 459000, 466000 and 498000. Only 459000 and 498000 get tables in multiplexes, so
  // tuning 466000 fails.
  void SetUp() override {
    ScanTest::SetUp();
    // Two NIT sections; the update linkage in the network loop.
    nitSections = {
        nit(0xFF04,
            {{0x0D01, 0xFF04,
              cable("04590000", 3, "0069000") + serviceList({{0x0D11, 1}, {0x0D12, 2}, {0x0D13, 0x19}}) +
                  lcns({{0x0D11, 1}, {0x0D12, 2}})},
             {0x0D02, 0xFF04, cable("04660000", 4, "0069000") + serviceList({{0x0D21, 1}}) + lcns({{0x0D21, 4}})}},
            updateLinkage(0xFF04, 0x0D04, kUpdateOui), 0, 1, 3),
        nit(0xFF04,
            {{0x0D04, 0xFF04,
              cable("04980000", 5, "0069000") + serviceList({{0x0D41, 1}, {0x0D42, 0x11}, {0x0D41, 1}}) +
                  lcns({{0x0D41, 7}, {0x0D42, 8}})}},
            {}, 1, 1, 3)};
    multiplexes[459000] = {pat(0x0D01, {{0x0D11, 0x800}, {0x0D12, 0x810}}), tvPmt(0x0D11, 0x801),
                           pmt(0x0D12, 0x811, {{0x03, 0x811, language("deu")}}),
                           sdt(0x0D01, 0xFF04, {{0x0D11, service(1, "Kabel Eins")}, {0x0D12, service(2, "Radio")}})};
    multiplexes[498000] = {pat(0x0D04, {{0x0D41, 0x800}, {0x0D42, 0x820}}), tvPmt(0x0D41, 0x801),
                           pmt(0x0D42, 0x821, {{0x1B, 0x821, {}}, {0x06, 0x822, desc(0x6A, {}) + language("deu")}}),
                           sdt(0x0D04, 0xFF04, {{0x0D41, service(1, "Kabel Vier")}})};
    // Both NIT sections are put in front of every multiplex's tables, as they would be on air.
    for (auto& [frequency, tables] : multiplexes) tables.insert(tables.begin(), nitSections.begin(), nitSections.end());
  }
  std::vector<Bytes> nitSections;
  std::vector<std::pair<int, int>> steps;
  int stopAtStep = 0;

  // Steps count from 1 up to total. It returns 0 to stop the scan when step equals stopAtStep; the
  // default 0 matches no step.
  static int progress(void* user, int step, int total) {
    auto* self = static_cast<NetworkScanTest*>(user);
    self->steps.push_back({step, total});
    return step != self->stopAtStep;
  }
};

TEST_F(NetworkScanTest, FilesTheAnnouncedTransportsAndScansEach) {
  setLcnOption(1);
  // Stored beforehand with FEC 31: the scan must find it again rather than add a second 498000.
  Transport* known = addTransport(kSatelliteCable, 498000, 6900, 31);  // the user entered 498 MHz already
  uint32_t knownId = known->serial;
  file(nitSections);  // the multiplex on air
  List* met = linkedListNew();
  EXPECT_EQ(scanNetwork(scanner, satelliteById(kSatelliteCable).get(), collect, this, progress, met), 6);

  // Transports in the units and codes of the database; the stored one found again, not doubled.
  Filter* cable = transportFilterSatellite(kSatelliteCable);
  List* cables = Records<Transport>::list(cable);
  object_delete(cable);
  // All three announced transports are stored, including 466000, which never tunes.
  EXPECT_EQ(count(cables), 3);
  clearAndDestroy(cables), object_delete(cables);
  EXPECT_EQ(count(met), 3);
  std::vector<std::tuple<uint32_t, uint16_t, uint16_t, uint16_t>> transports;
  for (ListPos p = firstPos(met); p; p = nextPos(met, p)) {
    ListValue v;
    valueAt(met, p, &v);
    const Transport* t = listValueAs<Transport>(v);
    transports.push_back({t->frequency, t->symbolRate, t->fec, t->transportStreamId});
  }
  clearAndDestroy(met), object_delete(met);
  // The NIT codes for 459000 and 466000 are stored as 64 and 128. The known 498000 keeps its own
  // 31 and gains its transport stream id.
  EXPECT_EQ(transports, (std::vector<std::tuple<uint32_t, uint16_t, uint16_t, uint16_t>>{
                            {459000, 6900, 64, 0x0D01}, {466000, 6900, 128, 0x0D02}, {498000, 6900, 31, 0x0D04}}));
  EXPECT_EQ(transportById(knownId)->transportStreamId, 0x0D04);
  EXPECT_EQ(tuned, (std::vector<uint32_t>{459000, 466000, 498000}));
  // Four progress steps for three transports.
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

  // Services: named as their SDT comes; numbered by LCN; 0x0D42 (in no SDT) passes the validity test at
  // the end; 0x0D21 (its transport does not tune) and the HD service 0x0D13 (no PMT in its multiplex)
  // fail it.
  EXPECT_EQ(serviceIds(), (std::vector<uint16_t>{0x0D11, 0x0D12, 0x0D41, 0x0D42}));
  EXPECT_EQ(ends, 1);
  std::vector<uint16_t> numbers;
  for (const Found& f : found) numbers.push_back(f.number);
  // 0x0D41 appears twice in its service list but is handed out once, numbered 7.
  EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 2, 7, 8}));
  EXPECT_TRUE(found[1].radio);
  EXPECT_EQ(found[2].transportId, knownId);
  // 0x0D42's PMT has stream type 0x1B for its video.
  EXPECT_EQ(found[3].flags & kServiceH264, kServiceH264);

  // The configuration keeps the NIT check and the update location; the PAT checks of the tuned ones.
  RecordRef<Configuration> config = configGet();
  EXPECT_EQ(config->nitVersion, 3);
  // nitCrcSum is the sum of the last four bytes, the CRC, of each NIT section, each read as a
  // 32-bit value by si_u32.
  EXPECT_EQ(config->nitCrcSum,
            si_u32(&nitSections[0][nitSections[0].size() - 4]) + si_u32(&nitSections[1][nitSections[1].size() - 4]));
  // The update linkage names transport 0x0D04, which is stored as the known 498000 record.
  EXPECT_EQ(config->update.transportId, knownId);
  EXPECT_EQ(config->update.satelliteId, static_cast<int32_t>(kSatelliteCable));
  // Two PAT checks, one for each tuned transport whose tables answered (459000 and 498000).
  EXPECT_EQ(config->patChecks.size(), 2u);
}

TEST_F(NetworkScanTest, LcnOptionOffProgressStopAndOtherSystems) {
  setLcnOption(0);
  file(nitSections);
  // progress returns 0 at step 2, so the scan stops before it tunes the second transport. It still
  // makes the end call.
  stopAtStep = 2;  // the progress callback stops after the first transport
  scanNetwork(scanner, nullptr, collect, this, progress, nullptr);
  EXPECT_EQ(tuned, std::vector<uint32_t>{459000});
  EXPECT_EQ(serviceIds(), (std::vector<uint16_t>{0x0D11, 0x0D12}));
  for (const Found& f : found) EXPECT_EQ(f.number, 0xFFFF);
  EXPECT_EQ(ends, 1);

  // A terrestrial scan takes nothing from a cable NIT; without NIT the scan gives up after 10 s.
  found.clear(), tuned.clear(), ends = 0;
  file(nitSections);
  // A non-zero count returns even though nothing is tuned or handed out.
  EXPECT_EQ(scanNetwork(scanner, satelliteById(kSatelliteTerrestrial).get(), collect, this, nullptr, nullptr), 6);
  EXPECT_TRUE(tuned.empty());
  EXPECT_TRUE(found.empty()) << "services without a transport have no PIDs";
  // Restarting input 0 leaves no NIT to find. 50 steps are the 10 s the scan waits before giving
  // up with 0.
  siStartInput(0, false);
  pauses = 0;
  EXPECT_EQ(scanNetwork(scanner, nullptr, collect, this, nullptr, nullptr), 0);
  EXPECT_EQ(pauses, 50);
}

TEST_F(NetworkScanTest, ASatelliteNitFilesItsTransportsOnTheScannedSatellite) {
  setLcnOption(1);
  Satellite* astra = recordNew<Satellite>(192);
  ASSERT_EQ(Records<Satellite>::add(astra), 1);
  // Entered by hand with polarisation 1 and FEC 8, values the NIT scan keeps for this transport.
  Transport* known = addTransport(192, 10744, 22000, 8);  // 10744 H entered by hand
  known->polarisation = 1;
  uint32_t knownId = known->serial;
  // 0x105 is in the service list but not in the PAT. The services of the second transport get no
  // tables, since 12476 has no entry in multiplexes.
  std::vector<Bytes> nitOnAir = {
      nit(0xFF01, {{0x0A01, 0xFF01,
                    satelliteDelivery("01074400", 0, "0220000", 4) +
                        serviceList({{0x101, 0x01}, {0x102, 0x19}, {0x103, 0x1F}, {0x104, 0x16}, {0x105, 0x0C}})},
                   {0x0A02, 0xFF01, satelliteDelivery("01247600", 1, "0275000", 3) + serviceList({{0x201, 1}})}})};
  multiplexes[10744] = nitOnAir;
  multiplexes[10744].insert(multiplexes[10744].end(),
                            {pat(0x0A01, {{0x101, 0x100}, {0x102, 0x110}, {0x103, 0x120}, {0x104, 0x130}}),
                             tvPmt(0x101, 0x101), pmt(0x102, 0x111, {{0x1B, 0x111, {}}}),
                             pmt(0x103, 0x121, {{0x24, 0x121, {}}}), pmt(0x104, 0x131, {{0x1B, 0x131, {}}})});
  file(nitOnAir);
  List* met = linkedListNew();
  // The advanced-codec services come from the service list; the data service does not.
  EXPECT_EQ(scanNetwork(scanner, astra, collect, this, nullptr, met), 5);
  std::vector<std::tuple<uint32_t, uint32_t, uint8_t, uint16_t, uint16_t>> transports;
  for (ListPos p = firstPos(met); p; p = nextPos(met, p)) {
    ListValue v;
    valueAt(met, p, &v);
    const Transport* t = listValueAs<Transport>(v);
    transports.push_back({t->satelliteId, t->frequency, t->polarisation, t->symbolRate, t->fec});
  }
  clearAndDestroy(met), object_delete(met);
  EXPECT_EQ(transports, (std::vector<std::tuple<uint32_t, uint32_t, uint8_t, uint16_t, uint16_t>>{
                            {192, 10744, 1, 22000, 8}, {192, 12476, 0, 27500, 4}}));
  EXPECT_EQ(transportById(knownId)->transportStreamId, 0x0A01) << "the stored transport is found again";
  EXPECT_EQ(tuned, (std::vector<uint32_t>{10744, 12476}));
  EXPECT_EQ(serviceIds(), (std::vector<uint16_t>{0x101, 0x102, 0x103, 0x104}));
  std::vector<uint16_t> hd;
  for (const Found& f : found) hd.push_back(f.flags & kServiceHd);
  // 0x102 and 0x103, whose service types are 0x19 and 0x1F, are marked HD; 0x101 and 0x104 are
  // not.
  EXPECT_EQ(hd, (std::vector<uint16_t>{0, kServiceHd, kServiceHd, 0}));
  EXPECT_EQ(found[2].videoPid, 0x121) << "HEVC video";
  // Without a satellite to file them on, satellite transports are skipped.
  found.clear(), tuned.clear();
  file(nitOnAir);
  // With no satellite the NIT's satellite transports are never tuned.
  scanNetwork(scanner, nullptr, collect, this, nullptr, nullptr);
  EXPECT_TRUE(tuned.empty());
}

// ---------------------------------------------------------------------------------- change checks

TEST_F(ScanTest, PatAndNitChecks) {
  Transport* t = addTransport(192, 12604, 22000, 32);
  file({pat(0x0A03, {{0x301, 0x300}})});
  // A check with false stores nothing, so the next call still sees a change. One with true stores
  // the PAT, after which the same PAT reports none.
  EXPECT_TRUE(patChanged(scanner, t, false)) << "never seen";
  EXPECT_TRUE(patChanged(scanner, t, true));
  EXPECT_FALSE(patChanged(scanner, t, false));
  siStartInput(0, false);
  // A new version that adds a program counts as a change once. The configuration keeps one PAT
  // check for the transport, not one per version.
  file({pat(0x0A03, {{0x301, 0x300}, {0x302, 0x310}}, 1)});
  EXPECT_TRUE(patChanged(scanner, t, true));
  EXPECT_FALSE(patChanged(scanner, t, true));
  EXPECT_EQ(configGet()->patChecks.size(), 1u);

  // The NIT check tunes the update transport of the configuration.
  Configuration* c = configCopy();
  c->update.transportId = t->serial;
  c->update.satelliteId = 192;
  configStore(c);
  object_delete(c);
  // nitChanged tunes the update transport from the configuration. Its multiplex holds only this
  // version-4 NIT.
  multiplexes[12604] = {nit(0xFF01, {{0x0A03, 0xFF01, {}}}, {}, 0, 0, 4)};
  EXPECT_TRUE(nitChanged(scanner)) << "nothing stored yet";
  EXPECT_EQ(tuned.back(), 12604u);
  c = configCopy();
  c->nitVersion = 4;
  // Storing version 4 and the section's CRC as the sum makes the same NIT unchanged.
  c->nitCrcSum = si_u32(&multiplexes[12604][0][multiplexes[12604][0].size() - 4]);
  configStore(c);
  object_delete(c);
  EXPECT_FALSE(nitChanged(scanner));
  // The version is the same but the contents, and with them the CRC, differ, so the check sees a
  // change.
  multiplexes[12604] = {nit(0xFF01, {{0x0A03, 0xFF01, {}}, {0x0A04, 0xFF01, {}}}, {}, 0, 0, 4)};
  EXPECT_TRUE(nitChanged(scanner)) << "same version, other contents";
}

TEST_F(ScanTest, UpdateChannelFromTables) {
  file({tvPmt(0x101, 0x101), sdt(1, 2, {{0x101, service(1, "Before")}})});
  Channel* c = object_create<Channel>();
  c->serviceId = 0x101;
  int told = 0;
  // ScanUpdated is built from a captureless lambda. The lambda can reach the local counter only
  // through this static pointer.
  static int* g_told;
  g_told = &told;
  ScanUpdated updated = [](Channel*, int) { ++*g_told; };
  // The result is 1 when the channel changed and 0 when the tables bring nothing new. Each 1 comes
  // with one updated call, so the four changes below give told == 4.
  EXPECT_EQ(updateChannelFromTables(scanner, kUpdateFromPmt, updated, c), 1);
  EXPECT_EQ(c->audio.size(), 1u);
  EXPECT_EQ(updateChannelFromTables(scanner, kUpdateFromPmt, updated, c), 0) << "nothing new";
  EXPECT_EQ(updateChannelFromTables(scanner, kUpdateFromSdt, updated, c), 1);
  EXPECT_EQ(utf8(c->name), "Before");
  siStartInput(0, false);
  // Version 1 of the PMT moves the audio to PID 0x105, and the new SDT renames the service.
  file({pmt(0x101, 0x101, {{0x02, 0x101, {}}, {0x03, 0x105, language("eng")}}, {}, 1),
        sdt(1, 2, {{0x101, service(1, "After")}})});
  EXPECT_EQ(updateChannelFromTables(scanner, kUpdateFromPmt, updated, c), 1);
  EXPECT_EQ(c->audio[0].pid, 0x105);
  EXPECT_EQ(updateChannelFromTables(scanner, kUpdateFromSdt, updated, c), 1);
  EXPECT_EQ(utf8(c->name), "After");
  EXPECT_EQ(told, 4);
  object_delete(c);
}

}  // namespace
