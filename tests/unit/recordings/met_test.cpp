// The metadata record against bytes written by an independent writer (met_golden.py).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pvr/recordings/recording_met.h"

namespace {

// Reads one reference record as raw bytes; a missing file yields an empty vector, which the size
// assertion in each caller then catches.
std::vector<uint8_t> golden(const std::string& name) {
  std::ifstream in(std::string(ORB_GOLDEN_MET) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each reference layout is decoded, its fields are checked, and it is re-encoded. The result must
// equal the matching conv_ file, so every older layout is written back in the current one.
TEST(MetRecord, EveryLayoutReadsAndWritesBackAsTheCurrentOne) {
  struct Case {
    const char* file;
    int version;
    int32_t planned;
    uint32_t playFromTimeshift;
    size_t channelNameUnits;
    int audioKind;
  };
  // Only v5 carries a planned length other than 3600, and only v4 and v5 keep the
  // play-from-timeshift flag. v0 and v1 read back an empty channel name, and the audio kind is 2
  // only for the v0 layout and for the unknown v9 marker.
  const Case cases[] =
      {
          {"v5", 5, 5400, 1, 12, 11}, {"v4", 4, 3600, 1, 12, 11}, {"v3", 3, 3600, 0, 12, 11},
          {"v2", 2, 3600, 0, 12, 11}, {"v1", 1, 3600, 0, 0, 11},  {"v0", 0, 3600, 0, 0, 2},
          {"v9", 0, 3600, 0, 0, 2},  // an unknown marker reads as version 0
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> in = golden(std::string("met_") + c.file + ".bin");
    ASSERT_EQ(in.size(), kMetSize);
    EXPECT_EQ(metVersion(in.data(), in.size()), c.version);
    Recording r;
    ASSERT_TRUE(metDecode(in.data(), in.size(), &r));
    EXPECT_EQ(r.id, 0x00ABCDEFu);
    EXPECT_EQ(r.title, u"Nachrichten \u2013 \u00dcberblick");
    EXPECT_EQ(r.mediaPath, "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00ABCDEF.TS");
    EXPECT_EQ(r.duration, 3600);
    EXPECT_EQ(r.plannedDuration, c.planned);
    EXPECT_EQ(r.playFromTimeshift, c.playFromTimeshift);
    EXPECT_EQ(r.channelName.size(), c.channelNameUnits);
    EXPECT_EQ(r.audioKind, c.audioKind);
    EXPECT_EQ(r.kind, kRecTimer);
    EXPECT_TRUE(r.finished);
    uint8_t out[kMetSize];
    metEncode(r, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + kMetSize), golden(std::string("conv_") + c.file + ".bin"));
  }
}

// A record that is too short, and one whose flag byte is refused, both fail to decode. The target
// keeps its id of 5, so a failed read does not half-fill a recording.
TEST(MetRecord, RejectsShortRecordsAndBadFlags) {
  for (const char* name : {"met_short.bin", "met_lock2.bin"}) {
    std::vector<uint8_t> in = golden(name);
    Recording r;
    r.id = 5;
    EXPECT_FALSE(metDecode(in.data(), in.size(), &r)) << name;
    EXPECT_EQ(r.id, 5u) << name;
  }
}

// Over-long fields are cut to their limits with room kept for a terminator. The path's byte 255 is
// zero, and so are the title's last two bytes (510 and 511).
TEST(MetRecord, LongTextsAndPathsKeepTheirTerminators) {
  Recording r;
  r.title.assign(400, u'x');
  r.channelName.assign(40, u'y');
  r.mediaPath.assign(300, 'p');
  uint8_t out[kMetSize];
  metEncode(r, out);
  Recording back;
  ASSERT_TRUE(metDecode(out, kMetSize, &back));
  EXPECT_EQ(back.title.size(), kTextUnits);
  EXPECT_EQ(back.channelName.size(), kChannelNameUnits);
  EXPECT_EQ(back.mediaPath.size(), kPathBytes);
  EXPECT_EQ(out[met::kMediaPath + 255], 0);
  EXPECT_EQ(out[met::kTitle + 510] | out[met::kTitle + 511], 0);
}

}  // namespace
