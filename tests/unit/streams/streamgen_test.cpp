// The stream generator: standard vectors, character tables, fixture errors, and the layout of the
// streams it makes from the project's fixture (checked with a reader written from the standard).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "bytes.h"
#include "events.h"
#include "fixture.h"
#include "generate.h"
#include "tables.h"
#include "test_card.h"
#include "tone.h"
#include "ts_reader.h"
#include "ts_timing.h"

using namespace streamgen;

namespace {

const int64_t kBase = 1364299200;  // 2013-03-26 12:00:00 UTC

const Fixture& projectFixture() {
  static Fixture f = [] {
    std::ifstream in(ORB_SOURCE_DIR "/assets/streams/broadcast.txt");
    std::stringstream s;
    s << in.rdbuf();
    Fixture out;
    std::string error;
    EXPECT_TRUE(parseFixture(s.str(), out, error)) << error;
    return out;
  }();
  return f;
}

std::string hexOf(const Bytes& b) { return hex(b); }

TEST(StreamBasics, StandardVectors) {
  const std::string digits = "123456789";
  EXPECT_EQ(crc32Mpeg(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x0376E6E7u);
  EXPECT_EQ(mjdOf(400118400), 45218u);  // 1982-09-06, the MJD example of the SI standard
  ByteWriter w;
  putUtcTime(w, 750516300);  // 1993-10-13 12:45:00
  putBcdDuration(w, 1 * 3600 + 45 * 60 + 30);
  EXPECT_EQ(hexOf(w.data()), "c079124500014530");
  int64_t t = 0;
  ASSERT_TRUE(parseIsoTime("2013-03-26T12:00:00Z", t));
  EXPECT_EQ(t, kBase);
  EXPECT_EQ(isoTime(t), "2013-03-26T12:00:00Z");
  for (const char* bad : {"2013-13-01T00:00:00Z", "2013-03-26", "2013-03-26T12:00:00+01", "x"})
    EXPECT_FALSE(parseIsoTime(bad, t)) << bad;
}

TEST(StreamBasics, CharacterTables) {
  struct Case {
    const char* table;
    const char* utf8;
    const char* hex;  // nullptr: refused
  };
  const Case cases[] = {
      {"6937", "Café", "436166c265"},  // diacritic before the letter
      {"8859-5", "Ж", "01b6"},         // one-byte selector 0x01
      {"8859-9", "Ğ", "05d0"},        {"8859-15", "€", "0ba4"},
      {"8859-2/3", "Č", "100002c8"},  // three-byte selector
      {"utf8", "✓", "15e29c93"},      {"raw", "\x0A\x80", "0a80"},
      {"6937", "€", nullptr},                                    // no code for it
      {"8859-5", "é", nullptr},       {"8859-3", "a", nullptr},  // parts below 5 only with the three-byte selector
      {"8859-12", "a", nullptr},      {"latin", "a", nullptr},
  };
  for (const Case& c : cases) {
    Text t;
    std::string error;
    bool ok = encodeText(c.table, c.utf8, t, error);
    if (!c.hex) {
      EXPECT_FALSE(ok) << c.table << " " << c.utf8;
      EXPECT_FALSE(error.empty());
    } else {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(hex(t.bytes), c.hex) << c.table;
    }
  }
}

TEST(StreamBasics, FixtureErrorsNameTheLine) {
  const std::string head =
      "satellite s position=19.2E\nnetwork 0xFF01 name=\"N\"\n"
      "transport 1 network=0xFF01 satellite=s frequency=10744MHz file=a.ts\n";
  const std::string programme = "programme minutes=30 title=\"T\"\n";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"frobnicate 1\n", "line 1: unknown keyword frobnicate"},
      {"satellite s position=19.2N\n", "line 1: position is like"},
      {"network 0xFF01 name=\"unterminated\n", "line 1: unterminated quoted text"},
      {"network 0xFF01 name=raw:\"\\xZ1\"\n", "line 1: \\x needs two hex digits"},
      {"service 1 pmt=0x100 pcr=0x101\n", "line 1: service before any transport"},
      {head + "service 1 pmt=0x100 pcr=0x101 colour=red\n", "line 4: unknown key colour"},
      {head + "service 1 pmt=0x100 pcr=0x101 name=8859-5:\"é\"\n", "line 4: \"é\" cannot be written"},
      {head + "service 1 pmt=0x10 pcr=0x101\n", "line 4: service needs pmt=PID"},
      {head + "service 1 pmt=0x100 pcr=0x101\nes 0x101 mpeg2video\nes 0x101 mp3\n", "line 6: unknown stream kind mp3"},
      {head + "service 1 pmt=0x100 pcr=0x101\nes 0x101 mpeg2video\nes 0x101 mpeg1audio\n",
       "line 6: PID used by two kinds"},
      {head + "service 1 pmt=0x100 pcr=0x101\nes 0x100 mpeg2video\n" + programme, "PID 256 used for PMT and ES"},
      {head + "service 1 pmt=0x100 pcr=0x101 ca=0x0B00\n", "line 4: a CA service needs ecm=PID"},
      {"transport 1 network=0xFF09 delivery=cable frequency=459MHz\n", "line 1: transport names an undeclared network"},
      {"network 0xFF01\ntransport 1 network=0xFF01 delivery=cable \\\n frequency=459\n", "line 2: frequency is like"},
      {head, "no programme lines"},
      {head + "service 1 pmt=0x100 pcr=0x101 lcn=3\nes 0x101 mpeg2video\n" + programme, "lcn= needs lcn=yes"},
      {head + "service 1 pmt=0x100 pcr=0x101 event_at=22:00-21:28\n", "line 4: event_at is HH:MM-HH:MM"},
      {head + "service 1 pmt=0x100 pcr=0x101 programmes=guide\n" + programme, "no programme in list guide"},
      {head + "service 1 pmt=0x100 pcr=0x101 mosaic_cell=FF01/0A01\n", "line 4: mosaic_cell is"},
      {"network 0xFF01\ntransport 1 network=0xFF01 delivery=cable frequency=459MHz bitrate=100\n",
       "line 2: bitrate is"},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::string error;
    EXPECT_FALSE(parseFixture(c.text, f, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwant: " << c.error;
  }
  Fixture f;
  std::string error;
  EXPECT_TRUE(parseFixture(head + "service 1 pmt=0x100 pcr=0x101\nes 0x101 mpeg2video\n" + programme, f, error))
      << error;
}

// The coded pictures and sound frames that ffmpeg writes are cut where the stream says: sound frames
// by their headers' sizes (a damaged header ends the cut), H.264 at its access unit delimiters.
TEST(StreamPayload, SoundFramesAndAccessUnitsAreCutAtTheirBoundaries) {
  auto frame = [](size_t size, std::initializer_list<uint8_t> head) {
    Bytes f(size, 0x55);
    std::copy(head.begin(), head.end(), f.begin());
    return f;
  };
  struct Case {
    const char* name;
    EsKind kind;
    Bytes first, second, bad;
    unsigned samples;
  } const cases[] = {
      // 64 kbit/s at 48 kHz: 192 bytes; the padding bit adds one; bit-rate index 15 is not allowed.
      {"layer II", EsKind::mpeg1audio, frame(192, {0xFF, 0xFD, 0x44}), frame(193, {0xFF, 0xFD, 0x46}),
       frame(192, {0xFF, 0xFD, 0xF4}), 1152},
      // 48 kHz, frame size code 8 (64 kbit/s): 256 bytes; 10 (80 kbit/s): 320; code 38 does not exist.
      {"AC-3", EsKind::ac3, frame(256, {0x0B, 0x77, 0, 0, 0x08, 0x40}), frame(320, {0x0B, 0x77, 0, 0, 0x0A, 0x40}),
       frame(256, {0x0B, 0x77, 0, 0, 0x26, 0x40}), 1536},
      // Bit stream id 16, six blocks: the size in words minus one is in the header.
      {"E-AC-3", EsKind::eac3, frame(128, {0x0B, 0x77, 0x00, 63, 0x30, 0x80}),
       frame(130, {0x0B, 0x77, 0x00, 64, 0x30, 0x80}), frame(128, {0x0B, 0x78}), 1536},
      {"AAC in ADTS", EsKind::aac, frame(100, {0xFF, 0xF1, 0x50, 0x80, 0x0C, 0x80, 0x00}),
       frame(101, {0xFF, 0xF1, 0x50, 0x80, 0x0C, 0xA0, 0x00}), frame(100, {0xFF, 0xF1, 0x50, 0x80, 0x00, 0x20}), 1024},
      {"AAC in LOAS", EsKind::latm, frame(90, {0x56, 0xE0, 87}), frame(91, {0x56, 0xE0, 88}), frame(90, {0x56, 0x00}),
       1024},
  };
  for (const Case& c : cases) {
    Bytes es = c.first;
    es.insert(es.end(), c.second.begin(), c.second.end());
    es.insert(es.end(), c.first.begin(), c.first.begin() + 50);  // cut short
    std::vector<streamgen::AudioFrame> frames = streamgen::splitAudioFrames(c.kind, es);
    ASSERT_EQ(frames.size(), 2u) << c.name;
    EXPECT_EQ(frames[0].bytes, c.first) << c.name;
    EXPECT_EQ(frames[1].bytes, c.second) << c.name;
    EXPECT_EQ(frames[0].samples, c.samples) << c.name;
    EXPECT_TRUE(streamgen::splitAudioFrames(c.kind, c.bad).empty()) << c.name;
  }

  const Bytes aud3{0, 0, 1, 0x09, 0xF0}, aud4{0, 0, 0, 1, 0x09, 0xF0}, slice{0, 0, 1, 0x65, 0x88, 0x84};
  Bytes h264 = aud4;
  h264.insert(h264.end(), slice.begin(), slice.end());
  h264.insert(h264.end(), aud3.begin(), aud3.end());
  h264.insert(h264.end(), slice.begin(), slice.end());
  std::vector<Bytes> units = streamgen::splitAccessUnits(h264);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].size(), aud4.size() + slice.size());
  EXPECT_EQ(Bytes(units[1].begin(), units[1].begin() + 5), aud3);
}

TEST(StreamEvents, ContiguousPerServiceAndAcrossMidnight) {
  const Fixture& f = projectFixture();
  // 12:00, 00:10 and 23:30 UTC: the present event, the schedule's first event and the following one
  // reach over midnight at some of these times.
  for (int64_t base : {kBase, kBase - 12 * 3600 + 10 * 60, kBase + 11 * 3600 + 30 * 60}) {
    const int64_t day0 = base - base % 86400;
    bool crossesMidnight = false;
    for (const Transport& t : f.transports) {
      std::set<std::pair<int64_t, int64_t>> presents;
      for (size_t index = 0; index < t.services.size(); ++index) {
        const unsigned days = t.services[index].scheduleDays;
        std::vector<Event> ev = makeEvents(f, t, index, base, days);
        SCOPED_TRACE(std::to_string(t.tsid) + "/" + std::to_string(index) + " at " + isoTime(base));
        ASSERT_FALSE(ev.empty());
        EXPECT_LE(ev.front().start, day0);
        EXPECT_GT(ev.front().start + ev.front().duration, day0) << "the first event runs at 00:00";
        EXPECT_GE(ev.back().start + ev.back().duration, std::max<int64_t>(day0 + days * 86400, base + 86400));
        for (size_t i = 0; i < ev.size(); ++i) {
          EXPECT_EQ(ev[i].id, i + 1);
          if (i) {
            EXPECT_EQ(ev[i].start, ev[i - 1].start + ev[i - 1].duration);
          }
          const int64_t end = ev[i].start + ev[i].duration;
          crossesMidnight =
              crossesMidnight || (dayStart(ev[i].start) != dayStart(end - 1) && i <= presentIndex(ev, base) + 1);
        }
        size_t present = presentIndex(ev, base);
        ASSERT_LT(present, ev.size());
        const int64_t start = ev[present].start, end = start + ev[present].duration;
        EXPECT_LE(start, base - 5 * 60);
        EXPECT_GE(end, base + 90 * 60) << "the present event runs for a while after tuning";
        presents.insert({start, end});
      }
      EXPECT_EQ(presents.size(), t.services.size()) << "each service changes programme at its own time";
    }
    EXPECT_TRUE(crossesMidnight);
  }
}

TEST(StreamEvents, PinnedAtLocalTimes) {
  // Guide-edge events at 21:28 and 21:29 local time (+01:00) ending at 22:00: on the base day, or on
  // the next one when the broadcast time (20:00 UTC) puts the present event there.
  const Fixture& f = projectFixture();
  const Transport& guide = *f.transport(0xFF01, 0x0A02);
  for (int64_t base : {kBase, kBase + 8 * 3600}) {
    const int64_t localMidnight = kBase - kBase % 86400 - 3600 + (base == kBase ? 0 : 86400);
    for (size_t index : {0u, 1u}) {
      std::vector<Event> ev = makeEvents(f, guide, index, base, 8);
      std::vector<Event> pinned;
      for (const Event& e : ev)
        if (e.pinned) pinned.push_back(e);
      ASSERT_EQ(pinned.size(), 1u);
      EXPECT_EQ(pinned[0].start, localMidnight + (21 * 60 + 28 + static_cast<int64_t>(index)) * 60);
      EXPECT_EQ(pinned[0].start + pinned[0].duration, localMidnight + 22 * 3600);
    }
  }
}

TEST(StreamTables, DaylightChangeInTheTimeOffset) {
  // 2013: last Sundays 31 March and 27 October; 2026: 29 March and 25 October (01:00 UTC).
  struct Case {
    const char* now;
    const char* at;
    int minutes;
  };
  for (const Case& c : {Case{"2013-03-26T12:00:00Z", "2013-03-31T01:00:00Z", 60},
                        Case{"2013-03-31T01:00:00Z", "2013-10-27T01:00:00Z", -60},
                        Case{"2026-12-13T03:00:00Z", "2027-03-28T01:00:00Z", 60},
                        Case{"2026-06-01T00:00:00Z", "2026-10-25T01:00:00Z", -60}}) {
    int64_t now = 0;
    ASSERT_TRUE(parseIsoTime(c.now, now));
    DaylightChange d = nextDaylightChange(now);
    EXPECT_EQ(isoTime(d.at), c.at) << c.now;
    EXPECT_EQ(d.minutes, c.minutes) << c.now;
    // A region of standard time +01:00 announces +01:00 in winter and +02:00 in summer.
    LocalOffsets o = seasonalOffsets(60, now);
    EXPECT_EQ(o.current, c.minutes > 0 ? 60 : 120) << c.now;
    EXPECT_EQ(o.next, c.minutes > 0 ? 120 : 60) << c.now;
    EXPECT_EQ(o.changeAt, d.at) << c.now;
  }
}

class ProjectStreams : public ::testing::Test {
 protected:
  static const std::vector<StreamFile>& streams() {
    static std::vector<StreamFile> all = [] {
      std::vector<StreamFile> out;
      for (const Transport& t : projectFixture().transports)
        if (!t.file.empty()) out.push_back(generateStream(projectFixture(), t, kBase));
      return out;
    }();
    return all;
  }
  // The packets of a file, after the junk that the defects stream starts with.
  static tsr::Bytes packets(const StreamFile& f) {
    return tsr::Bytes(f.data.begin() + static_cast<long>(junk(f)), f.data.end());
  }
  static size_t junk(const StreamFile& f) { return f.path == "test/defects.ts" ? 100 : 0; }
  static const StreamFile& stream(const std::string& path) {
    for (const StreamFile& f : streams())
      if (f.path == path) return f;
    throw std::runtime_error("no stream " + path);
  }
  static std::set<unsigned> tablePids(const Bytes& ts) {
    std::set<unsigned> pids = {0x00, 0x01, 0x10, 0x11, 0x12, 0x14};
    for (const Bytes& s : tsr::sections(ts, 0))
      for (size_t i = 8; i + 4 <= s.size() - 4; i += 4) pids.insert(((s[i + 2] & 0x1Fu) << 8) | s[i + 3]);
    return pids;
  }
};

TEST_F(ProjectStreams, PacketsAndSectionsAreWellFormed) {
  for (const StreamFile& f : streams()) {
    SCOPED_TRACE(f.path);
    const bool defects = f.path == "test/defects.ts";
    const Bytes ts = packets(f);
    ASSERT_EQ(ts.size() % 188, 0u);
    std::map<unsigned, unsigned> cc;
    for (size_t at = 0; at < ts.size(); at += 188) {
      ASSERT_EQ(ts[at], 0x47);
      tsr::Packet h = tsr::header(&ts[at]);
      EXPECT_EQ(ts[at + 1] & 0x80, 0) << "transport error flag";
      if (!h.payload || h.pid == 0x1FFF) continue;
      auto it = cc.find(h.pid);
      if (it != cc.end()) {
        EXPECT_EQ(h.cc, (it->second + 1) % 16) << "PID " << h.pid << " at packet " << at / 188;
      }
      cc[h.pid] = h.cc;
    }
    unsigned badCrc = 0;
    for (unsigned pid : tablePids(ts)) {
      for (const tsr::Bytes& s : tsr::sections(ts, pid)) {
        bool eit = s[0] >= 0x4E && s[0] <= 0x6F;
        EXPECT_LE(s.size(), eit ? 4096u : 1024u);
        if (s[0] != 0x70 && s[0] < 0x80) {
          bool good = tsr::crc32(s.data(), s.size()) == 0;
          badCrc += !good;
          EXPECT_TRUE(good || (defects && pid == 0x11)) << "table " << int(s[0]);
          EXPECT_NE(s[5] & 0x3E, 0) << "version 0 in table " << int(s[0]);
        }
        if (s[0] >= 0x40 && s[0] < 0x80) {
          EXPECT_EQ(s[1] & 0x70, 0x70) << "reserved bits of table " << int(s[0]);
        }
      }
    }
    EXPECT_EQ(badCrc > 0, defects) << "only the defects stream carries a damaged section";
  }
}

TEST_F(ProjectStreams, TablesUseTheSimpleLayoutExceptThePackedStream) {
  bool sawPacking = false;
  for (const StreamFile& f : streams()) {
    SCOPED_TRACE(f.path);
    bool packed = f.path == "test/packed_psi.ts" || f.path == "test/defects.ts";
    for (unsigned pid : tablePids(packets(f))) {
      bool layoutOk = true;
      const tsr::Bytes ts = packets(f);
      std::vector<tsr::Bytes> simple = tsr::simpleSections(ts, pid, layoutOk);
      std::vector<tsr::Bytes> standard = tsr::sections(ts, pid);
      if (!packed) {
        EXPECT_TRUE(layoutOk) << "PID " << pid;
        EXPECT_EQ(simple, standard) << "PID " << pid;
      } else if (!layoutOk) {
        sawPacking = true;
      }
    }
  }
  EXPECT_TRUE(sawPacking) << "the packed stream puts several sections in a packet";
}

TEST_F(ProjectStreams, ScheduleSectionsFollowTheirSegments) {
  const int64_t day0 = kBase - kBase % 86400;
  for (const StreamFile& f : streams()) {
    SCOPED_TRACE(f.path);
    std::map<std::pair<unsigned, unsigned>, std::set<unsigned>> numbers;  // (table, service) -> sections
    for (const tsr::Bytes& s : tsr::sections(packets(f), 0x12)) {
      unsigned table = s[0];
      if (table < 0x50 || table > 0x5F) continue;
      unsigned service = (s[3] << 8) | s[4], number = s[6], last = s[7], segmentLast = s[12], lastTable = s[13];
      EXPECT_LE(number, segmentLast);
      EXPECT_EQ(number / 8, segmentLast / 8);
      EXPECT_LE(segmentLast, last);
      EXPECT_GE(lastTable, table);
      numbers[{table, service}].insert(number);
      const int64_t segmentStart = day0 + ((table - 0x50) * 32 + number / 8) * 10800;
      for (size_t i = 14; i + 12 <= s.size() - 4;) {
        unsigned mjd = (s[i + 2] << 8) | s[i + 3];
        auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 15); };
        int64_t start = (int64_t(mjd) - 40587) * 86400 + bcd(s[i + 4]) * 3600 + bcd(s[i + 5]) * 60 + bcd(s[i + 6]);
        if (segmentStart > day0) {
          EXPECT_GE(start, segmentStart);
        }
        EXPECT_LT(start, segmentStart + 10800);
        i += 12 + (((s[i + 10] & 0x0Fu) << 8) | s[i + 11]);
      }
    }
    for (const auto& [key, set] : numbers) EXPECT_TRUE(set.count(0)) << "table " << key.first << " starts at 0";
  }
}

TEST_F(ProjectStreams, ConstantRateWithTimelyPcrAndTables) {
  // Every file is one loop at a constant rate: PCRs follow the packet clock, on every PCR PID at most
  // 40 ms apart; each section comes back within its period (plus the slots the packets ahead of it
  // take) and never sooner than 25 ms; null packets fill the rest.
  for (const Transport& t : projectFixture().transports) {
    if (t.file.empty()) continue;
    SCOPED_TRACE(t.file);
    const StreamFile& f = stream(t.file);
    const MuxPlan plan = planStream(projectFixture(), t, kBase);
    std::vector<unsigned> pids;
    for (const TableGroup& g : plan.tables) pids.push_back(g.pid);
    tsr::LoopTiming m = tsr::measureLoop(f.data, junk(f), t.durationMs, pids);
    EXPECT_EQ(m.packets, slotsOf(plan));
    EXPECT_NEAR(double(m.packets) * 188 * 8 / t.durationMs, t.bitrateKbps, 1.0);
    EXPECT_GT(m.nullPackets, 0u);
    EXPECT_LE(m.pcrDriftTicks, 2.0);
    ASSERT_EQ(m.pcrGapMs.size(), plan.pcrPids.size());
    for (auto [pid, gap] : m.pcrGapMs) EXPECT_LE(gap, 40.0) << "PCR PID " << pid;
    if (t.changes) continue;  // tables of one half are away for the other half
    for (const TableGroup& g : plan.tables)
      for (const Bytes& sec : g.sections) {
        // Short sections (time tables, CA messages) have no extension or number: their bytes stand in.
        auto key = std::make_tuple(g.pid, unsigned(sec[0]), (sec[3] << 8) | sec[4], unsigned((sec[5] << 8) | sec[6]));
        ASSERT_TRUE(m.sectionGapMs.count(key)) << "PID " << g.pid << " table " << int(sec[0]);
        const double period = g.spread ? t.durationMs / g.spread : g.periodMs;
        EXPECT_LE(m.sectionGapMs[key], period + 15) << "PID " << g.pid << " table " << int(sec[0]);
        EXPECT_GE(m.sectionMinGapMs[key], 25) << "PID " << g.pid << " table " << int(sec[0]);
      }
    // Tables are a small part of a multiplex; the guide transport carries eight days of twelve services.
    const double share = double(m.tablePackets) / double(m.packets);
    RecordProperty(t.file, std::to_string(share));
    EXPECT_LE(share, t.file == "sat/astra_12480.ts" ? 0.6 : 0.2);
  }
}

TEST_F(ProjectStreams, DefectsAsMetOnTheAir) {
  const StreamFile& f = stream("test/defects.ts");
  // Junk without a sync byte before the first packet.
  ASSERT_EQ(f.data.size() % 188, 100u);
  for (size_t i = 0; i < 100; ++i) ASSERT_NE(f.data[i], 0x47);
  EXPECT_EQ(f.data[100], 0x47);
  const tsr::Bytes ts = packets(f);
  // The SDT: a damaged copy with the next version before each good section.
  std::vector<tsr::Bytes> sdt = tsr::sections(ts, 0x11);
  ASSERT_GE(sdt.size(), 2u);
  EXPECT_NE(tsr::crc32(sdt[0].data(), sdt[0].size()), 0u);
  EXPECT_EQ(tsr::crc32(sdt[1].data(), sdt[1].size()), 0u);
  EXPECT_EQ(((sdt[0][5] >> 1) & 31), (((sdt[1][5] >> 1) + 1) & 31));
  // In the good SDT, the service descriptor of 0x0F42 claims more bytes than it holds.
  const tsr::Bytes& good = sdt[1];
  bool overrun = false;
  for (size_t i = 11; i + 5 <= good.size() - 4;) {
    unsigned sid = (good[i] << 8) | good[i + 1], loop = ((good[i + 3] & 15u) << 8) | good[i + 4];
    for (size_t d = i + 5; d + 2 <= i + 5 + loop; d += 2 + good[d + 1])
      if (sid == 0x0F42 && good[d] == 0x48) overrun = 2u + good[d + 3] > good[d + 1];
    i += 5 + loop;
  }
  EXPECT_TRUE(overrun);
  // Empty present/following sections (section_length 15) of 0x0F43; all tables packed, sections
  // after non-zero pointer fields, and continued in packets with adaptation fields.
  unsigned empty = 0;
  for (const tsr::Bytes& s : tsr::sections(ts, 0x12))
    if (s[0] == 0x4E && ((s[3] << 8) | s[4]) == 0x0F43) empty += tsr::sectionLength(s.data()) == 18;
  EXPECT_EQ(empty, 2u * 4);  // two sections, four times a loop
  bool pointer = false, continuedWithAdaptation = false;
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    tsr::Packet h = tsr::header(&ts[at]);
    if (h.pid == 0x12 && h.start && ts[at + h.offset] != 0) pointer = true;
    if (h.pid == 0x11 && h.adaptation && (!h.start || ts[at + h.offset] != 0)) continuedWithAdaptation = true;
  }
  EXPECT_TRUE(pointer);
  EXPECT_TRUE(continuedWithAdaptation);
}

TEST_F(ProjectStreams, MosaicCatAndLeavingService) {
  // The mosaic service's PMT: a mosaic descriptor whose cells link to four services.
  std::vector<tsr::Bytes> pmt = tsr::sections(packets(stream("sat/astra_10744.ts")), 0x0120);
  ASSERT_FALSE(pmt.empty());
  const std::string body = hex(Bytes(pmt[0].begin(), pmt[0].end()));
  EXPECT_NE(body.find("02ff010a010101"), std::string::npos) << body;  // linkage 2: FF01/0A01/0101
  EXPECT_NE(body.find("02ff010a020201"), std::string::npos) << body;  // FF01/0A02/0201
  EXPECT_NE(body.find("512d"), std::string::npos) << "descriptor 0x51 of four cells";
  // A CAT in the stream without SDT.
  const tsr::Bytes noSdt = packets(stream("test/no_sdt.ts"));
  EXPECT_FALSE(tsr::sections(noSdt, 0x01).empty());
  EXPECT_TRUE(tsr::sections(noSdt, 0x11).empty());
  // The service that leaves the PAT in the second half of the loop leaves the event table too.
  const StreamFile& dyn = stream("test/dyn_versions.ts");
  const tsr::Bytes ts = packets(dyn);
  const size_t half = ts.size() / 2;
  const tsr::Bytes first(ts.begin(), ts.begin() + static_cast<long>(half / 188 * 188)),
      second(ts.begin() + static_cast<long>(half / 188 * 188), ts.end());
  auto pfOf = [](const tsr::Bytes& part, unsigned sid) {
    unsigned n = 0;
    for (const tsr::Bytes& s : tsr::sections(part, 0x12))
      n += s[0] == 0x4E && static_cast<unsigned>((s[3] << 8) | s[4]) == sid;
    return n;
  };
  EXPECT_GT(pfOf(first, 0x0F33), 0u);
  EXPECT_EQ(pfOf(second, 0x0F33), 0u);
  EXPECT_GT(pfOf(second, 0x0F31), 0u);
}

TEST_F(ProjectStreams, SameDescriptionSameBytes) {
  // The build rewrites only files whose content changed: a second run must give the same bytes.
  for (const Transport& t : projectFixture().transports)
    if (!t.file.empty()) {
      const StreamFile again = generateStream(projectFixture(), t, kBase);
      EXPECT_TRUE(again.data == stream(t.file).data) << t.file;
      EXPECT_EQ(again.manifest.dump(), stream(t.file).manifest.dump()) << t.file;
    }
}

}  // namespace
