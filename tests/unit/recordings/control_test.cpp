// Starting recordings from the application's side, the length a new recording gets, and recordings
// cut off by the end of the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_index.h"
#include "devices/storage/storage.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_met.h"
#include "pvr/recordings/recording_paths.h"
#include "unit/store/store_fixture.h"

namespace {

const std::string kHdd = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/";
int64_t g_nextTimer = 0;
std::vector<int> g_notices;

class RecordingControl : public StoreTest {
 protected:
  void SetUp() override {
    catalogueClear();
    g_nextTimer = 0;
    g_notices.clear();
    RecordingHooks hooks;
    hooks.nextTimerStart = [](int64_t) { return g_nextTimer; };
    hooks.notice = [](int code, int) { g_notices.push_back(code); };
    recordingSetHooks(hooks);
  }
  void TearDown() override {
    recordingSetHooks({});
    storage_setMounted("hdd", 1);
    storage_setMounted("usb", 1);
    catalogueClear();
  }
};

TEST_F(RecordingControl, DurationOfANewRecording) {
  const int64_t now = 1'000'000;
  struct Case {
    int64_t timerStart, timerDuration;
    int kind;
    uint32_t configured;
    int64_t nextTimer;
    int32_t expected;
  };
  const Case cases[] = {
      {now - 60, 3600, kRecTimer, 0, 0, 3540},    // what remains of the timer
      {now - 3600, 3600, kRecTimer, 0, 0, -1},    // its end has passed
      {now, 5 * 3600, kRecTimer, 0, 0, 14400},    // five hours are cut to four
      {0, 0, kRecInstant, 0, 0, 14400},           // no default configured
      {0, 0, kRecInstant, 1800, 0, 1800},         // the configured default
      {0, 0, kRecInstant, 1800, now + 600, 600},  // ends when the next timer begins
      {0, 0, kRecUser, 0, now + 20000, 14400},    // a timer after the end changes nothing
      {0, 0, kRecInstant, 0, now, 14400},         // a timer already due does not cut it to 0
      {0, 0, kRecTimer, 0, now + 600, 14400},     // timer recordings are not cut
  };
  for (const Case& c : cases) {
    g_nextTimer = c.nextTimer;
    RecordingTimer t;
    t.start = c.timerStart;
    t.duration = c.timerDuration;
    EXPECT_EQ(recordingDurationFor(t, c.kind, now, c.configured), c.expected)
        << c.timerStart << " " << c.timerDuration << " kind " << c.kind << " next " << c.nextTimer;
  }
}

TEST_F(RecordingControl, AFailedStartLeavesNothingBehind) {
  Channel* c = makeChannel(42, 1, 7, u"Das Erste");
  c->serviceId = 28106;
  Records<Channel>::add(c);
  RecordingTimer timer;
  timer.channelId = 42;
  // TV control is not running here, so the slot refuses the recording after its files were written.
  EXPECT_EQ(recordingStartAt(timer, kRecInstant, kMediaVideo, "", 5000), 0);
  EXPECT_TRUE(catalogueList().empty());
  EXPECT_TRUE(recordingMetadataFiles(kStoreDisk).empty());
  // A channel that does not exist, and no store at all (notice 21).
  timer.channelId = 43;
  EXPECT_EQ(recordingStartAt(timer, kRecInstant, kMediaVideo, "", 5000), 0);
  storage_setMounted("hdd", 0);
  storage_setMounted("usb", 0);
  timer.channelId = 42;
  EXPECT_EQ(recordingStartAt(timer, kRecInstant, kMediaVideo, "", 5000), 0);
  EXPECT_EQ(g_notices, std::vector<int>{21});
}

// A packet with a PCR (90 kHz base) on PID 0x100.
std::string pcrPacket(uint64_t pcr90k) {
  std::string p(188, '\xFF');
  p[0] = 0x47, p[1] = 0x01, p[2] = 0x00, p[3] = 0x20;
  p[4] = 7, p[5] = 0x10;
  p[6] = static_cast<char>(pcr90k >> 25), p[7] = static_cast<char>(pcr90k >> 17);
  p[8] = static_cast<char>(pcr90k >> 9), p[9] = static_cast<char>(pcr90k >> 1);
  p[10] = static_cast<char>((pcr90k & 1) << 7);
  return p;
}

TEST_F(RecordingControl, KilledMidRecordingKeepsWhatWasWritten) {
  // What a recording left when the program was killed: media written up to a moment (42 s of PCR, the
  // last packet cut short), an index written in part, and metadata still saying "planned 3600 s".
  std::string media = pcrPacket(1000) + pcrPacket(1000 + 21 * 90000) + pcrPacket(1000 + 42 * 90000) + "\x47\x01";
  write(kHdd + "00000077.TS", media);
  uint8_t entry[kDvrIndexEntryBytes];
  dvrIndexEncode({1, 2, 1, 0, kDvrEntryStartFlag}, entry);
  write(kHdd + "00000077ind.ind", std::string(reinterpret_cast<char*>(entry), sizeof entry) + std::string(5, '\0'));
  auto r = std::make_shared<Recording>();
  r->id = 0x77;
  r->kind = kRecInstant;
  r->mediaPath = kHdd + "00000077.TS";
  r->indexPath = kHdd + "00000077ind.ind";
  r->duration = r->plannedDuration = 3600;
  ASSERT_TRUE(recordingWriteMetadata(r));
  catalogueClear();

  EXPECT_EQ(recordingLoadCatalogue(), 1);
  EXPECT_EQ(recordingRepairUnfinished(), 1);
  RecordingRef back = recordingReadMetadata(kHdd + "METADATA/00000077.MET");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->finished);
  EXPECT_EQ(back->duration, 42);
  EXPECT_EQ(back->plannedDuration, 3600);
  EXPECT_EQ(dvrMediaSeconds(back->mediaPath.c_str()), 42u);
  std::string index = read(back->indexPath);
  std::vector<DvrIndexEntry> entries = dvrIndexParse(reinterpret_cast<const uint8_t*>(index.data()), index.size());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].lastPacket, 2u);
  // Mended once: a second pass finds nothing to do.
  EXPECT_EQ(recordingRepairUnfinished(), 0);
}

TEST_F(RecordingControl, ThePlannedDurationIsSetKeptInRangeAndReadFromAnotherTask) {
  auto r = std::make_shared<Recording>();
  r->id = 0x78;
  r->kind = kRecInstant;
  r->start = 10000;
  r->mediaPath = kHdd + "00000078.TS";
  r->duration = r->plannedDuration = 1800;
  struct Case {
    int32_t seconds;
    int64_t now;
    int32_t expected;
  };
  const Case cases[] = {{3600, 10000, 3600}, {600, 11000, 1001}, {20000, 10000, 14400}, {0, 9000, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(recordingSetPlannedDuration(r, c.seconds, c.now), c.expected) << c.seconds;
    EXPECT_EQ(recordingReadMetadata(kHdd + "METADATA/00000078.MET")->plannedDuration, c.expected);
  }
  EXPECT_EQ(recordingSetPlannedDuration(nullptr, 60, 0), 0);

  // The scheduler's task reads it while the event task's prompt sets it (the race checker watches).
  recordingSetPlannedDuration(r, 600, 10000);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      const int32_t seen = recordingPlannedDuration(*r);
      if (seen < 600 || seen > 900) ADD_FAILURE() << seen;
    }
  });
  for (int32_t s = 600; s <= 900; ++s) recordingSetPlannedDuration(r, s, 10000);
  done = true;
  reader.join();
  EXPECT_EQ(recordingPlannedDuration(*r), 900);
}

TEST_F(RecordingControl, TheSchedulersTaskSeesATimesChangeWholeOrNotAtAll) {
  // A recording left unfinished, 42 s in its media file; the scheduler's task reads its times while
  // the mending and the prompt's new planned end change them (the race checker watches): it sees
  // either the unfinished recording with its planned end, or the finished one with what it holds.
  write(kHdd + "00000079.TS", pcrPacket(1000) + pcrPacket(1000 + 42 * 90000));
  auto r = std::make_shared<Recording>();
  r->id = 0x79;
  r->kind = kRecInstant;
  r->start = 10000;
  r->mediaPath = kHdd + "00000079.TS";
  r->indexPath = kHdd + "00000079ind.ind";
  r->duration = r->plannedDuration = 3600;
  ASSERT_TRUE(recordingWriteMetadata(r));
  std::atomic<bool> done{false};
  std::atomic<int> seen{0};
  std::thread scheduler([&] {
    while (!done) {
      const RecordingTimes t = recordingTimes(*r);
      if (t.finished ? t.duration != 42 : t.duration != 3600) ADD_FAILURE() << t.finished << " " << t.duration;
      if (t.start != 10000) ADD_FAILURE() << t.start;
      ++seen;
    }
  });
  for (int32_t s = 600; s <= 700; ++s) recordingSetPlannedDuration(r, s, 10000);
  EXPECT_EQ(recordingRepairUnfinished(), 1);
  // Let the reader look at least once more after the change.
  const int before = seen;
  while (seen < before + 2) std::this_thread::yield();
  done = true;
  scheduler.join();
  const RecordingTimes t = recordingTimes(*r);
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(t.duration, 42);
  EXPECT_EQ(t.plannedDuration, 700);
  EXPECT_EQ(recordingReadMetadata(kHdd + "METADATA/00000079.MET")->duration, 42);
}

TEST(RecordingIndex, EntriesRoundTripAndStopAtTheFirstUnused) {
  std::vector<uint8_t> file(4 * kDvrIndexEntryBytes, 0);
  const DvrIndexEntry in[] = {{5, 40, 5, 0, 1}, {41, 90, 41, 0xABCDEF, 0x80}, {0, 7, 0, 3, 1}};
  for (size_t i = 0; i < 3; ++i) dvrIndexEncode(in[i], file.data() + i * kDvrIndexEntryBytes);
  std::vector<DvrIndexEntry> out = dvrIndexParse(file.data(), file.size());
  ASSERT_EQ(out.size(), 2u);  // an entry starting at packet 0 counts as unused
  EXPECT_EQ(out[1].seconds, 0xABCDEFu);
  EXPECT_EQ(out[1].flags, 0x80);
  EXPECT_EQ(out[1].blockOffset, 41u);
  EXPECT_EQ(file[12 + 16 + 3], 0x80);
  EXPECT_TRUE(dvrIndexParse(file.data(), 15).empty());  // a cut entry is not read
}

}  // namespace
