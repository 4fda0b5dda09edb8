// The scanner's readers of single tables: PMT to channel, the SDT step, the NIT's logical channel
// numbers, delivery descriptors and update linkage.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "broadcast/scan/nit_reader.h"
#include "broadcast/scan/pmt_channel.h"
#include "broadcast/scan/sdt_step.h"
#include "runtime/text/utf8.h"
#include "scan_tables.h"
#include "unit/text/charset_fixture.h"

using namespace scantest;

namespace {

// Registered as a gtest global environment, so useFixtureTables runs in SetUp before the first
// test.
class Tables : public ::testing::Environment {
  void SetUp() override { useFixtureTables(); }
};
const auto* const g_tables = ::testing::AddGlobalTestEnvironment(new Tables);

// A table of copies of the sections, freed at the end of the scope.
class Table {
 public:
  // siTable_append starts from a null table and returns the table to keep, so sections are
  // appended in the order given.
  explicit Table(std::initializer_list<Bytes> sections) {
    for (const Bytes& s : sections) table_ = siTable_append(table_, s.data());
  }
  ~Table() { siFreeTable(table_); }
  const SiTable* get() const { return table_; }

 private:
  SiTable* table_ = nullptr;
};

// Lets ChannelPtr release channels through object_delete rather than delete.
struct ChannelDeleter {
  void operator()(Channel* c) const { object_delete(c); }
};
using ChannelPtr = std::unique_ptr<Channel, ChannelDeleter>;

// The Table is freed on return while the channel lives on, so these tests rely on the channel
// keeping nothing that points into the section. 7 and 0x101 become the transport and service ids
// checked below.
ChannelPtr fromPmt(const Bytes& section) {
  Table t{section};
  return ChannelPtr(channelFromPmt(7, 0x101, t.get()));
}

// Track languages are three chars with no terminator, so exactly three are copied.
std::string lang(const Track& t) { return std::string(t.language, 3); }

// ---------------------------------------------------------------------------------------- PMT

struct StreamCase {
  const char* what;
  Stream stream;
  int video, teletext, subtitle;  // expected PIDs (0 none)
  int audioKind;                  // -1: no audio track
  const char* language;           // of the audio or first subtitle track
  uint16_t flags;
  uint16_t teletextPage;
};

TEST(PmtChannel, StreamTypesAndDescriptors) {
  const StreamCase cases[] = {
      {"MPEG-1 video", {0x01, 0x100, {}}, 0x100, 0, 0, -1, "", 0, 0},
      {"MPEG-2 video", {0x02, 0x100, {}}, 0x100, 0, 0, -1, "", 0, 0},
      {"H.264 video", {0x1B, 0x100, {}}, 0x100, 0, 0, -1, "", kServiceH264, 0},
      {"HEVC video", {0x24, 0x100, {}}, 0x100, 0, 0, -1, "", 0, 0},
      {"MPEG-1 audio", {0x03, 0x101, language("deu")}, 0, 0, 0, 0, "deu", 0, 0},
      {"MPEG-2 audio", {0x04, 0x101, language("eng")}, 0, 0, 0, 0, "eng", 0, 0},
      {"audio without language", {0x03, 0x101, {}}, 0, 0, 0, 0, "   ", 0, 0},
      {"AAC ADTS", {0x0F, 0x101, language("fra")}, 0, 0, 0, 2, "fra", 0, 0},
      {"AAC LATM", {0x11, 0x101, language("deu")}, 0, 0, 0, 2, "deu", 0, 0},
      {"AC-3 descriptor", {0x06, 0x101, desc(0x6A, {0x00}) + language("eng")}, 0, 0, 0, 1, "eng", 0, 0},
      {"E-AC-3 descriptor", {0x06, 0x101, desc(0x7A, {0x00}) + language("fra")}, 0, 0, 0, 1, "fra", 0, 0},
      {"AC-3 stream type", {0x81, 0x101, {}}, 0, 0, 0, 1, "   ", 0, 0},
      {"private stream without audio descriptor", {0x06, 0x101, language("ita")}, 0, 0, 0, -1, "", 0, 0},
      {"teletext subtitle page",
       {0x06, 0x102, teletext({{"deu", 1, 1, 0x00}, {"deu", 2, 0, 0x88}})},
       0,
       0x102,
       0,
       -1,
       "",
       0,
       888},
      {"teletext hearing-impaired page", {0x06, 0x102, teletext({{"spa", 5, 7, 0x77}})}, 0, 0x102, 0, -1, "", 0, 777},
      {"DVB subtitles",
       {0x06, 0x103, subtitling({{"deu", 0x10, 1, 2}, {"eng", 0x20, 3, 4}})},
       0,
       0,
       0x103,
       -1,
       "deu",
       0,
       0},
      {"CA in a stream loop", {0x02, 0x100, ca()}, 0x100, 0, 0, -1, "", kServiceCa, 0},
      {"application signalling", {0x05, 0x104, desc(0x6F, {})}, 0, 0, 0, -1, "", kServiceData, 0},
      {"VPS in the PMT", {0x06, 0x105, vbi({1, 4})}, 0, 0, 0, -1, "", kServiceVps, 0},
      {"VBI without VPS", {0x06, 0x105, vbi({1, 2})}, 0, 0, 0, -1, "", 0, 0},
  };
  for (const StreamCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case is a one-stream PMT for program 0x101 with PCR PID 0x1FF.
    ChannelPtr c = fromPmt(pmt(0x101, 0x1FF, {k.stream}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pcrPid, 0x1FF);
    EXPECT_EQ(c->videoPid, k.video);
    EXPECT_EQ(c->teletextPid, k.teletext);
    // Only a type 2 or 5 teletext entry sets the subtitle page: 0x88 in magazine 0 is expected as
    // 888, 0x77 in magazine 7 as 777, and the type-1 entry is passed over.
    EXPECT_EQ(c->teletextSubtitlePage, k.teletextPage);
    EXPECT_EQ(c->subtitlePid, k.subtitle);
    EXPECT_EQ(c->serviceFlags, k.flags);
    EXPECT_EQ(c->scrambled, (k.flags & kServiceCa) != 0);
    if (k.audioKind < 0) {
      EXPECT_TRUE(c->audio.empty());
    } else {
      ASSERT_EQ(c->audio.size(), 1u);
      EXPECT_EQ(c->audio[0].pid, k.stream.pid);
      EXPECT_EQ(c->audio[0].kind, k.audioKind);
      EXPECT_EQ(lang(c->audio[0]), k.language);
    }
    // No case has both video and audio, so radio is expected exactly when an audio track is.
    EXPECT_EQ(c->radio, k.audioKind >= 0) << "radio: audio without video";
    if (k.subtitle) {
      // The first subtitle track also sets the channel-level composition and ancillary pages, 1
      // and 2 here.
      ASSERT_EQ(c->subtitles.size(), 2u);
      EXPECT_EQ(lang(c->subtitles[0]), "deu");
      EXPECT_EQ(c->subtitles[1].kind, 0x20);
      EXPECT_EQ(c->subtitleComposition, 1);
      EXPECT_EQ(c->subtitleAncillary, 2);
      EXPECT_EQ(c->subtitles[1].composition, 3) << "each track keeps its pages";
      EXPECT_EQ(c->subtitles[1].ancillary, 4);
    }
    // A channel built from a PMT alone carries number 0xFFFF.
    EXPECT_EQ(c->number, 0xFFFF);
    EXPECT_EQ(c->transportId, 7u);
    EXPECT_EQ(c->serviceId, 0x101);
  }
}

TEST(PmtChannel, WholeProgram) {
  // The first video stream wins; tracks keep their order; CA in the program loop scrambles.
  ChannelPtr c = fromPmt(pmt(0x101, 0x100,
                             {{0x02, 0x100, {}},
                              {0x03, 0x101, language("deu")},
                              {0x1B, 0x102, {}},
                              {0x06, 0x103, desc(0x6A, {}) + language("eng")}},
                             ca()));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->videoPid, 0x100);
  EXPECT_EQ(c->serviceFlags, kServiceCa) << "0x1B after the video stream marks nothing";
  EXPECT_TRUE(c->scrambled);
  EXPECT_FALSE(c->radio);
  ASSERT_EQ(c->audio.size(), 2u);
  EXPECT_EQ(c->audio[1].pid, 0x103);

  // 33 audio streams: the 33rd is dropped.
  std::vector<Stream> many;
  // Languages run from a10 to a42, so each code stays three characters.
  for (int i = 0; i < 33; ++i) many.push_back({0x03, 0x200 + i, language("a" + std::to_string(10 + i))});
  c = fromPmt(pmt(0x101, 0x200, many));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->audio.size(), 32u);
  // The 32 kept are the first ones in order, ending at PID 0x21F.
  EXPECT_EQ(c->audio.back().pid, 0x200 + 31);

  // No PMT: kept, marked, not offered.
  c = ChannelPtr(channelFromPmt(7, 0x102, nullptr));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->serviceFlags, kServiceNoPmt | kServiceNotOffered);
}

TEST(PmtChannel, DamagedLengthsStayInsideTheSection) {
  // The second stream's info length claims more than the section holds; the descriptors of the first
  // are read, nothing past the section.
  Bytes s = pmt(0x101, 0x100, {{0x03, 0x101, language("deu")}, {0x03, 0x102, language("eng")}});
  s[s.size() - 4 - 7 - 1] = 0xFF;  // ES_info_length of the second stream: 0xF.FF
  ChannelPtr c = fromPmt(s);
  ASSERT_TRUE(c);
  ASSERT_GE(c->audio.size(), 1u);
  EXPECT_EQ(lang(c->audio[0]), "deu");
  // A descriptor that runs past its loop ends the walk.
  Bytes broken = language("fra");
  // The language descriptor's length byte now claims 40 bytes where it holds 4, so its language is
  // not read and the track gets the three blanks of a stream without one.
  broken[1] = 40;
  c = fromPmt(pmt(0x101, 0x100, {{0x03, 0x101, broken}}));
  ASSERT_TRUE(c);
  ASSERT_EQ(c->audio.size(), 1u);
  EXPECT_EQ(lang(c->audio[0]), "   ");
}

TEST(PmtChannel, RereadKeepsTheChosenTrack) {
  ChannelPtr c = fromPmt(pmt(0x101, 0x100, {{0x03, 0x101, language("deu")}, {0x03, 0x102, language("eng")}}));
  // 0x80 in kind marks the chosen track. The reread PMT, version 1, moves PID 0x102 to the front
  // and drops 0x101, so the mark follows the PID to index 0 and the new 0x103 track starts
  // unmarked.
  c->audio[1].kind |= 0x80;
  Table moved{pmt(0x101, 0x100, {{0x03, 0x102, language("eng")}, {0x03, 0x103, language("fra")}}, {}, 1)};
  channelReadPmt(c.get(), moved.get());
  ASSERT_EQ(c->audio.size(), 2u);
  EXPECT_EQ(c->audio[0].kind, 0x80) << "the chosen PID is still there";
  EXPECT_EQ(c->audio[1].kind, 0);
}

// ---------------------------------------------------------------------------------------- SDT

std::string utf8(const RecordText& t) {
  // A null result from wstr_toUtf8 becomes an empty string.
  char* s = wstr_toUtf8(t.c_str());
  std::string out = s ? s : "";
  wstr_freeUtf8(s);
  return out;
}

struct SdtCase {
  const char* what;
  int type;
  bool video, audio;
  bool accepted, radio;
  uint16_t flags;
};

TEST(SdtStep, ServiceTypes) {
  const SdtCase cases[] = {
      {"TV", 0x01, true, true, true, false, 0},
      {"TV without video becomes radio", 0x01, false, true, true, true, 0},
      {"radio", 0x02, false, true, true, true, 0},
      {"mosaic", 0x06, true, true, true, false, kServiceMosaic},
      {"MPEG-2 HD", 0x11, true, true, true, false, kServiceHd},
      {"advanced-codec SD", 0x16, true, true, true, false, 0},
      {"advanced-codec HD", 0x19, true, true, true, false, kServiceHd},
      {"HEVC HD", 0x1F, true, true, true, false, kServiceHd},
      {"advanced-codec HD without video becomes radio", 0x19, false, true, true, true, kServiceHd},
      {"data service is rejected", 0x0C, false, false, false, false, 0},
      {"user type for radio with audio", 0x88, false, true, true, true, 0},
      {"user type for TV", 0x88, true, true, false, false, 0},
      {"reserved top type", 0xFF, false, true, false, false, 0},
  };
  for (const SdtCase& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<Stream> streams;
    if (k.video) streams.push_back({0x02, 0x100, {}});
    if (k.audio) streams.push_back({0x03, 0x101, language("deu")});
    ChannelPtr c = fromPmt(pmt(0x101, 0x100, streams));
    // tsid 0x0A01 and onid 0xFF01 come back through the walk and must end up as the channel's
    // original ids.
    Bytes section = sdt(0x0A01, 0xFF01, {{0x101, service(k.type, "Name"), false, false}});
    SdtWalk walk(section.data());
    SdtService s;
    ASSERT_TRUE(walk.next(s));
    EXPECT_EQ(sdtApply(c.get(), s, walk.originalNetworkId(), walk.transportStreamId()), k.accepted);
    // A rejected service's channel fields are not checked.
    if (!k.accepted) continue;
    EXPECT_EQ(c->radio, k.radio);
    EXPECT_EQ(c->serviceFlags, k.flags);
    EXPECT_EQ(utf8(c->name), "Name");
    EXPECT_EQ(c->originalNetworkId, 0xFF01);
    EXPECT_EQ(c->originalTransportStreamId, 0x0A01);
    EXPECT_EQ(c->originalServiceId, 0x101);
  }
}

TEST(SdtStep, FlagsAndNames) {
  auto apply = [](Channel* c, const SdtEntry& entry) {
    Bytes section = sdt(1, 2, {entry});
    SdtWalk walk(section.data());
    SdtService s;
    // The walk's own ids are ignored here: onid 2 and tsid 1 go straight to sdtApply.
    return walk.next(s) && sdtApply(c, s, 2, 1);
  };
  // CA in the PMT but free_CA_mode 0: not scrambled. free_CA_mode 1 keeps it.
  ChannelPtr c = fromPmt(pmt(0x101, 0x100, {{0x02, 0x100, {}}}, ca()));
  ASSERT_TRUE(apply(c.get(), {0x101, service(1, "Pay"), true, false}));
  EXPECT_TRUE(c->scrambled);
  ASSERT_TRUE(apply(c.get(), {0x101, service(1, "Clear"), false, true}));
  EXPECT_FALSE(c->scrambled);
  EXPECT_EQ(c->serviceFlags, kServiceEitPf) << "CA flag cleared, present/following set";
  // VPS from the SDT's VBI data descriptor; one leading blank dropped, not two; character tables.
  c = fromPmt(pmt(0x101, 0x100, {{0x02, 0x100, {}}}));
  // A vbi({4}) descriptor ahead of the service descriptor in the same loop is enough to set
  // kServiceVps.
  ASSERT_TRUE(apply(c.get(), {0x101, vbi({4}) + service(1, " Leading Blank")}));
  EXPECT_EQ(c->serviceFlags & kServiceVps, kServiceVps);
  EXPECT_EQ(utf8(c->name), "Leading Blank");
  ASSERT_TRUE(apply(c.get(), {0x101, service(1, "  Two")}));
  EXPECT_EQ(utf8(c->name), " Two");
  // The name bytes start with a selector byte, so the decoded name has four characters.
  ASSERT_TRUE(apply(c.get(), {0x101, service(1, "P", {0x05, 'T', 0xFC, 'r', 'k'})}));
  EXPECT_EQ(utf8(c->name), "Türk") << "ISO 8859-9 selector";
  // An empty name keeps the one the channel has; a name longer than its descriptor is cut to it.
  ASSERT_TRUE(apply(c.get(), {0x101, service(1, "")}));
  EXPECT_EQ(utf8(c->name), "Türk");
  Bytes cut = service(1, "Cut");
  cut.back() = 'X';
  // service(1, "Cut") ends with the name length followed by C, u and t, so size-4 is that length
  // and the last byte, now X, is the last one read.
  cut[cut.size() - 4] = 200;  // name length far past the descriptor
  ASSERT_TRUE(apply(c.get(), {0x101, cut}));
  // Clipped to the descriptor, the name reads the three bytes that remain: CuX.
  EXPECT_EQ(utf8(c->name), "CuX");
}

// ---------------------------------------------------------------------------------------- NIT

TEST(NitReader, LogicalChannelNumbers) {
  // Two sections, numbered 0 and 1, hold four numbers in all. lcns ORs 0xFC00 into each, so the
  // reader must keep only ten bits; 0x3FF & 2047 is 1023.
  Table t{nit(0xFF04, {{0x0D01, 0xFF04, lcns({{0x0D11, 1}, {0x0D12, 1023}})}, {0x0D04, 0xFF04, lcns({{0x0D11, 7}})}}),
          nit(0xFF04, {{0x0D05, 0xFF04, lcns({{0x0D51, 0x3FF & 2047}})}}, {}, 1, 1)};
  LcnTable lcn;
  lcnTableBuild(lcn, t.get());
  EXPECT_EQ(lcn.count, 4);
  EXPECT_EQ(lcnLookup(lcn, 0x0D01, 0x0D11), 1);
  EXPECT_EQ(lcnLookup(lcn, 0x0D01, 0x0D12), 1023);
  EXPECT_EQ(lcnLookup(lcn, 0x0D04, 0x0D11), 7) << "the same service id on another transport";
  EXPECT_EQ(lcnLookup(lcn, 0x0D05, 0x0D51), 1023) << "ten bits";
  // A service id known only on another transport gives -1.
  EXPECT_EQ(lcnLookup(lcn, 0x0D04, 0x0D12), -1);

  // More than 512 entries: the rest are ignored.
  std::vector<NitEntry> entries;
  for (int ts = 0; ts < 3; ++ts) {
    std::vector<std::pair<int, int>> numbers;
    for (int i = 0; i < 60; ++i) numbers.push_back({ts * 100 + i, i});
    entries.push_back({ts, 1, lcns(numbers)});
  }
  std::vector<Bytes> sections;
  // Each of the three sections repeats all 180 numbers, 540 in all. The table still stops at 512,
  // so entries repeated across sections are counted rather than merged.
  for (int i = 0; i < 3; ++i) sections.push_back(nit(1, entries, {}, static_cast<uint8_t>(i), 2));
  Table big{sections[0], sections[1], sections[2]};
  lcnTableBuild(lcn, big.get());
  EXPECT_EQ(lcn.count, 512);
}

TEST(NitReader, DeliveryDescriptors) {
  struct Case {
    Bytes descriptor;
    uint32_t satellite, frequency;
    uint16_t symbolRate, fec;
    uint8_t polarisation;
  };
  // Cable frequencies come back as 459000 from 04590000, terrestrial ones given in 10 Hz units go
  // from 60200000 to 602000, and satellite ones go from 01074400 to 10744. The cable modulation
  // code lands in fec (1 gives 16, 2 gives 32, 3 gives 64, 4 gives 128, 5 gives 31, 0 gives
  // 0x3FFF), and the terrestrial bandwidth code lands in symbolRate (6 gives 4).
  const Case cases[] = {
      {cable("04590000", 3, "0069000"), 3700, 459000, 6900, 64, 0},
      {cable("04660000", 4, "0069000"), 3700, 466000, 6900, 128, 0},
      {cable("04740000", 1, "0069000"), 3700, 474000, 6900, 16, 0},
      {cable("04820000", 2, "0068750"), 3700, 482000, 6875, 32, 0},
      {cable("04980000", 5, "0069000"), 3700, 498000, 6900, 31, 0},
      {cable("05060000", 0, "0069000"), 3700, 506000, 6900, 0x3FFF, 0},
      {terrestrial(60200000, 0, 2, 0), 3600, 602000, 0, 64, 0},
      {terrestrial(76200000, 1, 1, 1), 3600, 762000, 1, 16, 2},
      {terrestrial(47400000, 2, 0, 2), 3600, 474000, 2, 1, 1},
      {terrestrial(49000000, 3, 3, 3), 3600, 490000, 3, 0x3FFF, 3},
      {terrestrial(49800000, 6, 2, 5), 3600, 498000, 4, 64, 2},
      // Satellite: on the satellite being scanned (0 here), MHz, polarisation 0 V / 1 H / 2 L / 3 R.
      {satelliteDelivery("01074400", 0, "0220000", 4), 0, 10744, 22000, 8, 1},
      {satelliteDelivery("01247600", 1, "0275000", 3), 0, 12476, 27500, 4, 0},
      {satelliteDelivery("01160000", 2, "0300000", 7), 0, 11600, 30000, 64, 2},
      {satelliteDelivery("01170000", 3, "0300000", 15), 0, 11700, 30000, 0x3FFF, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frequency);
    // The tag and length bytes are split off, so deliveryParams sees only the body.
    Descriptor d{k.descriptor[0], {k.descriptor.data() + 2, k.descriptor.data() + k.descriptor.size()}};
    DeliveryParams p;
    ASSERT_TRUE(deliveryParams(d, p));
    EXPECT_EQ(p.satelliteId, k.satellite);
    EXPECT_EQ(p.frequency, k.frequency);
    EXPECT_EQ(p.symbolRate, k.symbolRate);
    EXPECT_EQ(p.fec, k.fec);
    EXPECT_EQ(p.polarisation, k.polarisation);
  }
  Bytes shortCable = cable("04590000", 3, "0069000");
  // Only six body bytes of the cable descriptor are passed, so the reader refuses it.
  Descriptor d{0x44, {shortCable.data() + 2, shortCable.data() + 8}};
  DeliveryParams p;
  EXPECT_FALSE(deliveryParams(d, p));
}

TEST(NitReader, UpdateLinkage) {
  auto check = [](const Bytes& b, uint16_t* onid, uint16_t* tsid) {
    Descriptor d{b[0], {b.data() + 2, b.data() + b.size()}};
    return updateLinkage(d, onid, tsid);
  };
  uint16_t onid = 0, tsid = 0;
  EXPECT_TRUE(check(updateLinkage(0xFF01, 0x0A03, kUpdateOui), &onid, &tsid));
  EXPECT_EQ(onid, 0xFF01);
  EXPECT_EQ(tsid, 0x0A03);
  EXPECT_FALSE(check(updateLinkage(0xFF01, 0x0A03, 0x00015A), &onid, &tsid)) << "another maker";
  Bytes otherType = updateLinkage(0xFF01, 0x0A03, kUpdateOui);
  // Index 8 is the linkage type byte: after tag and length come tsid, onid and service id at two
  // bytes each.
  otherType[8] = 0x0A;
  EXPECT_FALSE(check(otherType, &onid, &tsid));
  Bytes longEntry = updateLinkage(0xFF01, 0x0A03, kUpdateOui);
  longEntry[9] = 200;     // OUI data length past the descriptor
  longEntry.back() = 50;  // selector length past the data
  EXPECT_FALSE(check(longEntry, &onid, &tsid));
}

}  // namespace
