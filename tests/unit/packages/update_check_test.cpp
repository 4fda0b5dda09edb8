// The broadcast update check over tables given to the SI manager: a tuning double files the tables of
// the multiplex it "tunes" and a pause double counts the 200 ms steps (and can act at one), so no test
// waits or depends on timing.
#include "broadcast/scan/update_check.h"

#include <functional>
#include <map>

#include "broadcast/scan/scanner.h"
#include "broadcast/si/si_manager.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "unit/install/install_fixture.h"
#include "unit/scan/scan_tables.h"

using namespace scantest;

namespace {

// tune looks multiplexes up by frequency, so these are the keys of that map.
constexpr uint32_t kAnnouncing = 12604, kPlain = 11362;  // transports 11 and 10 of the fixture
// The elementary PID that the announcing PMT lists for its stream of type 0x0B.
constexpr int kSsuPid = 0x301;

// A descriptor with tag 0x66 whose body is the 16-bit id, high byte first, then a zero byte; for
// id 0x000A the body is 00 0A 00.
Bytes ssuDescriptor(int id) { return desc(0x66, {uint8_t(id >> 8), uint8_t(id), 0x00}); }

// PAT with program 0 (the NIT) first, a TV program and the update program.
std::vector<Bytes> multiplex(const Bytes& updatePmt) {
  // Program 0 points to PID 0x10 for the NIT; programs 0x302 and 0x301 get PMT PIDs 0x310 and
  // 0x300. The sections are stored in the order PAT, TV PMT, update PMT.
  return {pat(0x0A03, {{0, 0x10}, {0x302, 0x310}, {0x301, 0x300}}),
          pmt(0x302, 0x311, {{0x02, 0x311, {}}, {0x03, 0x312, language("deu")}}), updatePmt};
}
// The announcing form: program 0x301, no PCR PID, one stream of type 0x0B carrying id 0x000A. Each
// negative case below changes exactly one part of it.
const Bytes kAnnouncingPmt = pmt(0x301, 0x1FFF, {{0x0B, kSsuPid, ssuDescriptor(0x000A)}});

class UpdateCheckTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
    // tune calls this again before it files a multiplex's sections, so only the tables of the last
    // tuned multiplex are present.
    siStartInput(0, false);
    ScanTuning tuning;
    // Lambdas without captures convert to the plain function pointers of ScanTuning, so the
    // fixture reaches them through user.
    tuning.tune = [](const Transport* t, void* user) { return static_cast<UpdateCheckTest*>(user)->tune(t); };
    tuning.pause = [](int, void* user) { static_cast<UpdateCheckTest*>(user)->pause(); };
    tuning.user = this;
    scanner = scannerCreate(tuning);
    ASSERT_NE(scanner, nullptr);
    multiplexes[kAnnouncing] = multiplex(kAnnouncingPmt);
  }
  void TearDown() override {
    object_delete(scanner);
    siStartInput(0, false);
    InstallTest::TearDown();
  }
  // Every frequency tried is recorded, including ones that fail.
  bool tune(const Transport* t) {
    tuned.push_back(t->frequency);
    auto it = multiplexes.find(t->frequency);
    // A frequency with no multiplex stands for a transport that does not lock.
    if (it == multiplexes.end()) return false;
    siStartInput(0, false);
    // Every section has to be accepted, or the test would pass on tables the SI manager never
    // held.
    for (const Bytes& s : it->second) EXPECT_NE(siStoreSection(0, s.data(), int(s.size())), SiPut::Failed);
    return true;
  }
  void pause() {
    ++pauses;
    // atPause gets the running count, so a test can act at an exact step such as the third.
    if (atPause) atPause(pauses);
  }
  // Stores the update location through a copy of the configuration; the satellite is always 1.
  static void setUpdateTransport(uint32_t id) {
    Configuration* c = configCopy();
    c->update.transportId = id;
    c->update.satelliteId = 1;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
  }
  static UpdateLocation location() { return configGet()->update; }

  DVBScanner* scanner = nullptr;
  std::map<uint32_t, std::vector<Bytes>> multiplexes;
  std::vector<uint32_t> tuned;
  int pauses = 0;
  std::function<void(int)> atPause;
  UpdateOffer offer;
};

TEST_F(UpdateCheckTest, FindsTheAnnouncedService) {
  setUpdateTransport(11);
  ASSERT_EQ(updateCheckRun(scanner, &offer), kUpdateFound);
  EXPECT_EQ(offer.pid, kSsuPid);
  EXPECT_EQ(offer.program, 0x301);
  EXPECT_EQ(offer.transportId, 11u);
  EXPECT_EQ(offer.version, kSoftwareSecondVersion + 1);
  EXPECT_EQ(tuned, (std::vector<uint32_t>{kAnnouncing}));
  EXPECT_EQ(pauses, 0);  // program 0 is not awaited as a PMT
}

TEST_F(UpdateCheckTest, OtherStreamsDoNotAnnounceIt) {
  setUpdateTransport(11);
  const struct {
    const char* name;
    Bytes pmt;
  } cases[] = {
      {"another data broadcast id", pmt(0x301, 0x1FFF, {{0x0B, kSsuPid, ssuDescriptor(0x000B)}})},
      {"not stream type 0x0B", pmt(0x301, 0x1FFF, {{0x06, kSsuPid, ssuDescriptor(0x000A)}})},
      {"no descriptor", pmt(0x301, 0x1FFF, {{0x0B, kSsuPid, {}}})},
      {"a descriptor too short", pmt(0x301, 0x1FFF, {{0x0B, kSsuPid, desc(0x66, {0x00})}})},
      {"the descriptor in the program loop", pmt(0x301, 0x1FFF, {{0x0B, kSsuPid, {}}}, ssuDescriptor(0x000A))},
  };
  // offer is shared by all cases, so a case that found the service would leave a non-zero PID in
  // place for the ones after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    multiplexes[kAnnouncing] = multiplex(c.pmt);
    EXPECT_EQ(updateCheckRun(scanner, &offer), kUpdateNone);
    EXPECT_EQ(offer.pid, 0);
  }
}

TEST_F(UpdateCheckTest, WaitsForThePatAndGivesUp) {
  setUpdateTransport(11);
  // The tuning locks but files no tables, so the check waits its full number of pause steps before
  // it gives up.
  multiplexes[kAnnouncing] = {};
  EXPECT_EQ(updateCheckRun(scanner, &offer), kUpdateNone);
  EXPECT_EQ(pauses, kUpdateWaitSteps);
}

TEST_F(UpdateCheckTest, ATransportThatDoesNotLockIsTriedTwice) {
  // Transport 20 has no multiplex, so both tunings fail and the outcome is kUpdateTuneFailed.
  setUpdateTransport(20);  // 10971 MHz: nothing there
  EXPECT_EQ(updateCheckRun(scanner, &offer), kUpdateTuneFailed);
  EXPECT_EQ(tuned, (std::vector<uint32_t>{10971, 10971}));
}

TEST_F(UpdateCheckTest, BackOrExitCancelsAtTheNextStep) {
  setUpdateTransport(11);
  multiplexes[kAnnouncing] = {};
  atPause = [&](int n) {
    // Stopping at the third pause must end the check before any further pause.
    if (n == 3) scanStop(scanner);
  };
  EXPECT_EQ(updateCheckRun(scanner, &offer), kUpdateCancelled);
  EXPECT_EQ(pauses, 3);
}

// Without an update transport the first transport (of all, in this variant) is tried; when it carries
// the service it becomes the update location.
TEST_F(UpdateCheckTest, TheFirstTransportBecomesTheUpdateLocation) {
  // No transport 999 exists, and the first transport has no tables yet, so the check finds nothing
  // and the configured id stays as it is.
  setUpdateTransport(999);
  EXPECT_EQ(updateCheckRun(scanner, &offer), kUpdateNoTransport);
  EXPECT_EQ(location().transportId, 999u);

  // The first transport, transport 10 at kPlain, now carries the announcing tables.
  multiplexes[kPlain] = multiplex(kAnnouncingPmt);
  tuned.clear();
  ASSERT_EQ(updateCheckRun(scanner, &offer), kUpdateFound);
  EXPECT_EQ(tuned, (std::vector<uint32_t>{kPlain}));
  EXPECT_EQ(offer.transportId, 10u);
  EXPECT_EQ(location().transportId, 10u);
  EXPECT_EQ(location().satelliteId, 1);
}

// updateStreamOf reads a single section: it gives the SSU PID for the announcing PMT and -1 for a
// PAT or for null.
TEST(UpdateStream, RefusesWhatIsNoPmt) {
  const Bytes pmtSection = kAnnouncingPmt;
  EXPECT_EQ(updateStreamOf(pmtSection.data()), kSsuPid);
  const Bytes patSection = pat(1, {{0x301, 0x300}});
  EXPECT_EQ(updateStreamOf(patSection.data()), -1);
  EXPECT_EQ(updateStreamOf(nullptr), -1);
}

}  // namespace
