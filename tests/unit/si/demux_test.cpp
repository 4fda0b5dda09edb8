// The demultiplexer: selectors, section assembly from packed and padded packets, filter rules, and the
// readers on real files (wrap-around, two tuners at once).
#include "devices/demux/demux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

#include "devices/demux/section_crc.h"
#include "support/tasks.h"
#include "ts_build.h"

namespace {

struct Received {
  std::mutex lock;
  std::map<int, std::vector<Bytes>> sections;  // per filter; an empty entry for a call without section
  int count(int f) {
    std::lock_guard l(lock);
    return static_cast<int>(sections[f].size());
  }
  std::vector<Bytes> of(int f) {
    std::lock_guard l(lock);
    return sections[f];
  }
};
Received& g_received = *new Received;  // the readers may still call back while the program exits

void record(int filter, const uint8_t* section, int length) {
  std::lock_guard l(g_received.lock);
  g_received.sections[filter].push_back(section ? Bytes(section, section + length) : Bytes{});
}

class Demux : public ::testing::Test {
 protected:
  void TearDown() override {
    demux_setStreamOf(0, nullptr);
    demux_setStreamOf(1, nullptr);
    for (int i = 0; i < kDemuxFilters; ++i) demux_free(i);
    clearReceived();
  }
  static void clearReceived() {
    std::lock_guard l(g_received.lock);
    g_received.sections.clear();
  }
  int sectionFilter(int owner, uint16_t pid, uint16_t selector, uint32_t mode = DEMUX_CONTINUOUS,
                    uint32_t timeout = kDemuxNoTimeout) {
    int f = demux_allocSectionFilter(owner);
    SectionFilterSettings settings;
    settings.pid = pid;
    settings.tableSelector = selector;
    settings.mode = mode;
    settings.timeout = timeout;
    EXPECT_EQ(demux_setFilter(f, &settings), 0);
    demux_setCallback(f, record);
    demux_start(f);
    return f;
  }
  static int payloadFilter(uint16_t type, uint16_t pid) {
    SectionFilterSettings settings;
    settings.type = type;
    settings.pid = pid;
    int f = demux_allocFilter(0);
    demux_setFilter(f, &settings);
    demux_start(f);
    return f;
  }
  static void feed(int tuner, const std::vector<Bytes>& packets) {
    for (const Bytes& p : packets) demux_processPacket(tuner, p.data());
  }
};

TEST_F(Demux, SelectorsAcceptTheirTableIds) {
  struct Case {
    uint16_t selector;
    std::vector<uint8_t> accepted, refused;
  };
  const Case cases[] = {
      {0x42, {0x42}, {0x00, 0x46, 0xFF}},
      {kSelectAny, {0x00, 0x4E, 0xFE}, {}},
      {kSelectAnyButMatch, {0x01, 0x4E, 0x4F}, {0x00}},  // match[0] is 0
      {kSelectEitPfSchedActual, {0x4E, 0x50, 0x5F}, {0x4F, 0x60, 0x4D}},
      {kSelectEitAll, {0x4E, 0x4F, 0x6F}, {0x4D, 0x70}},
      {kSelectSchedActual, {0x50, 0x5F}, {0x4E, 0x4F, 0x60}},
      {kSelectSchedAll, {0x50, 0x6F}, {0x4F, 0x70}},
  };
  for (const Case& c : cases) {
    for (uint8_t t : c.accepted) EXPECT_TRUE(demux_selectorAccepts(c.selector, t, 0)) << c.selector << " " << +t;
    for (uint8_t t : c.refused) EXPECT_FALSE(demux_selectorAccepts(c.selector, t, 0)) << c.selector << " " << +t;
  }
}

TEST_F(Demux, AssemblesPackedAndPaddedSectionsWhole) {
  // Small sections several to a packet, a long one across packets, adaptation fields on every packet.
  std::vector<Bytes> sections = {makeSection(0x42, 1, 0, 0, 2, Bytes(20, 0x11)),
                                 makeSection(0x42, 1, 0, 1, 2, Bytes(400, 0x22)),
                                 makeSection(0x46, 9, 0, 0, 0, Bytes(30, 0x33)),  // refused by the selector
                                 makeSection(0x42, 1, 0, 2, 2, Bytes(10, 0x44))};
  for (int adaptation : {0, 9}) {
    for (bool packed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "adaptation " << adaptation << " packed " << packed);
      int f = sectionFilter(0, 0x11, 0x42);
      Packetizer p{0x11, adaptation};
      feed(0, p.packets(sections, packed));
      std::vector<Bytes> got = g_received.of(f);
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[0], sections[0]);
      EXPECT_EQ(got[1], sections[1]);
      EXPECT_EQ(got[2], sections[3]);
      demux_free(f);
      clearReceived();
    }
  }
}

TEST_F(Demux, ASectionCutShortByTheNextOneIsDropped) {
  int f = sectionFilter(0, 0x11, 0x42);
  Packetizer p{0x11};
  Bytes first = p.packets({makeSection(0x42, 1, 0, 0, 0, Bytes(400, 0x66))}, false)[0];
  // The next packet ends the long section after 10 bytes (pointer field 10) and starts another one.
  Bytes next = makeSection(0x42, 2, 0, 0, 0, Bytes(20, 0x77));
  Bytes cut = p.header(true);
  cut.push_back(10);
  cut.insert(cut.end(), 10, 0x66);
  cut.insert(cut.end(), next.begin(), next.end());
  cut.resize(188, 0xFF);
  feed(0, {first, cut});
  EXPECT_EQ(g_received.of(f), std::vector<Bytes>{next});
}

TEST_F(Demux, FilterRules) {
  Packetizer p{0x10};
  std::vector<Bytes> sections = {makeSection(0x40, 7, 0, 0, 1), makeSection(0x40, 8, 0, 1, 1)};
  auto packets = p.packets(sections, false);

  // Two filters on one PID with one selector: the lower index takes everything.
  int low = sectionFilter(0, 0x10, 0x40), high = sectionFilter(0, 0x10, 0x40);
  feed(0, packets);
  EXPECT_EQ(g_received.count(low), 2);
  EXPECT_EQ(g_received.count(high), 0);
  demux_free(low);
  demux_free(high);
  clearReceived();

  // Match and mask on the table_id_extension; a one-shot filter delivers once and stops.
  int f = demux_allocSectionFilter(0);
  SectionFilterSettings settings;
  settings.pid = 0x10;
  settings.tableSelector = 0x40;
  settings.match[3] = 0, settings.match[4] = 8, settings.mask[3] = settings.mask[4] = 0xFF;
  settings.mode = DEMUX_ONE_SHOT;
  demux_setFilter(f, &settings);
  demux_setCallback(f, record);
  demux_start(f);
  feed(0, packets);
  feed(0, packets);
  ASSERT_EQ(g_received.count(f), 1);
  EXPECT_EQ(g_received.of(f)[0], sections[1]);

  // A filter of the other tuner never sees tuner 0's packets.
  int other = sectionFilter(1, 0x10, 0x40);
  feed(0, packets);
  EXPECT_EQ(g_received.count(other), 0);
  feed(1, packets);
  EXPECT_EQ(g_received.count(other), 2);
}

TEST_F(Demux, OwnerReleaseTimeoutAndBadArguments) {
  int a = sectionFilter(5, 0x12, 0x4E), b = sectionFilter(5, 0x13, 0x4E), c = sectionFilter(6, 0x14, 0x70);
  EXPECT_EQ(demux_hasFilter(0x12, 5), -1);
  EXPECT_EQ(demux_hasFilter(0x12, 6), 0);
  demux_releaseOwner(5);
  EXPECT_EQ(g_received.of(a), std::vector<Bytes>{Bytes{}});
  EXPECT_EQ(g_received.of(b), std::vector<Bytes>{Bytes{}});
  EXPECT_EQ(demux_filterOwner(a), -1);
  EXPECT_EQ(demux_filterPid(c), 0x14);
  EXPECT_EQ(demux_filterPid(128), kDemuxNoPid);
  SectionFilterSettings settings;
  EXPECT_EQ(demux_getFilter(200, &settings), -1);
  demux_free(c);
  clearReceived();

  // A one-shot time-out reports once (with no section) and stops the filter.
  int t = sectionFilter(0, 0x15, 0x70, DEMUX_ONE_SHOT, 0);
  EXPECT_TRUE(eventually([&] {
    demux_processPacket(0, Packetizer{0x20}.packets({makeSection(0x42, 1, 0, 0, 0)}, false)[0].data());
    return g_received.count(t) > 0;
  }));
  feed(0, Packetizer{0x20}.packets({makeSection(0x42, 1, 0, 0, 0)}, false));
  EXPECT_EQ(g_received.of(t), std::vector<Bytes>{Bytes{}});

  // Payload reads are bounded: more than the ring never, and nothing arriving gives up.
  int pf = demux_allocFilter(0);
  settings = SectionFilterSettings{};
  settings.type = DEMUX_PAYLOAD_CLIENT;
  settings.pid = 0x300;
  demux_setFilter(pf, &settings);
  demux_start(pf);
  uint8_t buffer[kDemuxBufferSize + 1];
  EXPECT_EQ(demux_readPayload(pf, buffer, kDemuxBufferSize + 1), -1);
  EXPECT_EQ(demux_readPayload(pf, buffer, 10), -1);
}

TEST_F(Demux, AContinuousTimeOutIsReportedOncePerPeriod) {
  int f = sectionFilter(0, 0x15, 0x70, DEMUX_CONTINUOUS, 500);  // reported after twice the time: 1 s
  // Packets of the filter's PID that it declines: each one makes the demultiplexer look at the clock.
  Bytes other = Packetizer{0x15}.packets({makeSection(0x42, 1, 0, 0, 0)}, false)[0];
  ASSERT_TRUE(eventually([&] {
    demux_processPacket(0, other.data());
    return g_received.count(f) > 0;
  }));
  // The checks of the next milliseconds find the time-out re-armed from the report.
  for (int i = 0; i < 4; ++i) {
    process_sleep(5);
    demux_processPacket(0, other.data());
  }
  EXPECT_EQ(g_received.of(f), std::vector<Bytes>{Bytes{}});
}

// A payload packet whose 184 bytes continue a count from packet k on (mod 251).
Bytes countingPacket(uint16_t pid, int k) {
  Bytes p = {0x47, static_cast<uint8_t>(pid >> 8), static_cast<uint8_t>(pid), static_cast<uint8_t>(0x10 | (k & 15))};
  for (int i = 0; i < 184; ++i) p.push_back(static_cast<uint8_t>((k * 184 + i) % 251));
  return p;
}

bool counting(const uint8_t* bytes, int n) {
  for (int i = 1; i < n; ++i)
    if (bytes[i] != (bytes[i - 1] + 1) % 251) return false;
  return true;
}

TEST_F(Demux, AFullPayloadRingWaitsForItsClientAndTheDecoderRingDrains) {
  int client = payloadFilter(DEMUX_PAYLOAD_CLIENT, 0x300);
  // 44 packets fill the ring to 8096 bytes: the next does not fit until the client reads.
  for (int k = 0; k < 44; ++k) demux_processPacket(0, countingPacket(0x300, k).data());
  std::thread feeder([] {
    for (int k = 44; k < 64; ++k) demux_processPacket(0, countingPacket(0x300, k).data());
  });
  uint8_t out[64 * 184];
  bool read = true;
  for (int k = 0; k < 64 && read; ++k) read = demux_readPayload(client, out + k * 184, 184) == 184;
  feeder.join();
  ASSERT_TRUE(read);
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(counting(out, 64 * 184));  // nothing dropped

  // The decoder's ring hands 2048 bytes to the decoder whenever it is full, and keeps the newest.
  int decoder = payloadFilter(DEMUX_PAYLOAD_DECODER, 0x301);
  for (int k = 0; k < 100; ++k) demux_processPacket(0, countingPacket(0x301, k).data());
  uint8_t kept[kDemuxBufferSize - 2048];
  ASSERT_EQ(demux_readPayload(decoder, kept, sizeof kept), static_cast<int>(sizeof kept));
  EXPECT_TRUE(counting(kept, sizeof kept));
}

TEST_F(Demux, PayloadIsDescrambledWithTheKeyOfItsParity) {
  int pf = demux_allocFilter(0);
  SectionFilterSettings settings;
  settings.type = DEMUX_PAYLOAD_CLIENT;
  settings.pid = 0x300;
  demux_setFilter(pf, &settings);
  const uint8_t even[8] = {1, 2, 3, 4, 5, 6, 7, 8}, odd[8] = {9, 10, 11, 12, 13, 14, 15, 16};
  demux_setKey(pf, even, 0);
  demux_setKey(pf, odd, 1);
  demux_start(pf);
  for (int parity : {2, 3}) {
    const uint8_t* key = parity == 2 ? even : odd;
    Bytes p = {0x47, 0x03, 0x00, static_cast<uint8_t>(0x30 | (parity << 6)), 3, 0, 0xFF, 0xFF};
    for (int i = 0; p.size() < 188; ++i) p.push_back(static_cast<uint8_t>(i ^ key[i % 8]));
    demux_processPacket(0, p.data());
    uint8_t out[180];
    ASSERT_EQ(demux_readPayload(pf, out, 180), 180);
    for (int i = 0; i < 180; ++i) ASSERT_EQ(out[i], i) << parity;
  }
}

std::string tempPath(const char* name) {
  return testing::TempDir() + "/demux_" + std::to_string(getpid()) + "_" + name + ".ts";
}

TEST_F(Demux, ReadersLoopEachTunersOwnFileAndResetAtTheWrap) {
  // File A: a continuation packet, a whole SDT section, then a long section cut off by the end of
  // the file. Without a reset at the wrap the continuation would complete the cut section.
  Packetizer sdt{0x11};
  Bytes whole = makeSection(0x42, 0xA, 0, 0, 0, Bytes(50, 0x55));
  auto cut = Packetizer{0x11}.packets({makeSection(0x42, 0xA, 1, 0, 0, Bytes(500, 0x66))}, false);
  std::vector<Bytes> a = {cut[1], sdt.packets({whole}, false)[0], cut[0]};
  Bytes other = makeSection(0x42, 0xB, 0, 0, 0, Bytes(20, 0x77));
  std::string fa = tempPath("a"), fb = tempPath("b");
  writeFile(fa, a);
  writeFile(fb, Packetizer{0x11}.packets({other}, false));

  int f0 = sectionFilter(0, 0x11, 0x42), f1 = sectionFilter(1, 0x11, 0x42);
  ASSERT_GE(demux_setStreamOf(0, fa.c_str()), 0);
  ASSERT_GE(demux_setStreamOf(1, fb.c_str()), 0);
  ASSERT_TRUE(eventually([&] { return g_received.count(f0) >= 20 && g_received.count(f1) >= 20; }));
  demux_setStreamOf(0, nullptr);
  demux_setStreamOf(1, nullptr);
  for (const Bytes& s : g_received.of(f0)) ASSERT_EQ(s, whole);
  for (const Bytes& s : g_received.of(f1)) ASSERT_EQ(s, other);
  EXPECT_EQ(demux_setStreamOf(0, "/nonexistent/x.ts"), -1);
  unlink(fa.c_str());
  unlink(fb.c_str());
}

// A TDT, or a TOT with one local time offset descriptor, for 2013-03-26 at 12:00:ss.
Bytes timeSection(bool tot, int second) {
  Bytes s = {static_cast<uint8_t>(tot ? 0x73 : 0x70),
             0x70,
             5,
             0xDC,
             0x39,
             0x12,
             0x00,
             static_cast<uint8_t>(((second / 10) << 4) | (second % 10))};
  if (!tot) return s;
  Bytes d = {0x58, 13, 'F', 'R', 'A', 0x02, 0x01, 0x00, 0xDC, 0x39, 0, 0, 0, 0x02, 0};
  s.insert(s.end(), {0xF0, static_cast<uint8_t>(d.size())});
  s.insert(s.end(), d.begin(), d.end());
  s[2] = static_cast<uint8_t>(s.size() - 3 + 4);
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
  return s;
}

int secondsOf(const Bytes& s) { return (s[7] >> 4) * 10 + (s[7] & 15) + 60 * ((s[6] >> 4) * 10 + (s[6] & 15)); }

TEST_F(Demux, TheStreamTimeKeepsAdvancingAcrossLoops) {
  // One loop of two seconds: TDTs at 12:00:00 and 12:00:01, a TOT at 12:00:00, other packets between.
  Packetizer p{0x14};
  Bytes filler = Packetizer{0x1FFF}.packets({makeSection(0x42, 1, 0, 0, 0)}, false)[0];
  std::vector<Bytes> file;
  for (const Bytes& s : {timeSection(false, 0), timeSection(true, 0), timeSection(false, 1)}) {
    file.push_back(p.packets({s}, false)[0]);
    file.push_back(filler);
  }
  std::string path = tempPath("time");
  writeFile(path, file);
  int tdt = sectionFilter(0, 0x14, 0x70), tot = sectionFilter(0, 0x14, 0x73);
  ASSERT_GE(demux_setStreamOf(0, path.c_str()), 0);
  ASSERT_TRUE(eventually([&] { return g_received.count(tdt) >= 8 && g_received.count(tot) >= 4; }));
  demux_setStreamOf(0, nullptr);
  unlink(path.c_str());
  // The reader starts at the file's beginning: after three loops the time is three loop lengths on.
  std::vector<Bytes> tdts = g_received.of(tdt), tots = g_received.of(tot);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(secondsOf(tdts[i]), static_cast<int>(i)) << i;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(secondsOf(tots[i]), static_cast<int>(2 * i)) << i;
    EXPECT_TRUE(section_crcOk(tots[i].data(), tots[i].size())) << i;
  }
}

}  // namespace
