// The subtitle decoder on hand-made display sets: regions with their places, pixels and palettes
// (default and defined CLUTs, the ancillary page), epochs and versions, the end of a display set,
// damaged segments of every kind; and a display set of a real broadcast.
#include "broadcast/subtitles/sub_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "devices/decoder/pes_assembler.h"
#include "sub_segments.h"

using namespace subtest;

namespace {

// Every decoder here decodes page kPage and takes shared CLUTs from kAncillary; segments for any
// other page, like 7 and 2 below, are expected to leave the decoder's output unchanged.
constexpr unsigned kPage = 1, kAncillary = 5;

// Copies the pixels into a std::vector so EXPECT_EQ can compare them with a vector literal and
// print both on a mismatch.
std::vector<uint8_t> pixels(const SubRegionImage& r) { return {r.pixels.begin(), r.pixels.end()}; }

// Hands one whole PES payload, as pes() builds it, to the decoder in a single call.
void feed(SubDecoder& d, const Bytes& payload) { d.pes(payload.data(), payload.size()); }

}  // namespace

TEST(SubtitleDecoder, ADisplaySetGivesItsRegionsPlacedWithTheirPixelsAndPalettes) {
  SubDecoder d(kPage, kAncillary);
  // Depth code 1 gives a 2-bit region and depth code 3 an 8-bit one, as a.depth and b.depth check
  // below; fill code 2 paints every pixel before the object is drawn.
  Region twoBit{.id = 3, .fill = true, .width = 8, .height = 2, .depthCode = 1, .clut = 2, .fillCode = 2};
  twoBit.objects = {{0x101, 1, 0}};
  const Region eightBit{.id = 4, .width = 4, .height = 2, .depthCode = 3, .clut = 6};
  // Region 9 is placed by the page composition but has no region composition. The CLUT segment for
  // page 7 matches neither page 1 nor ancillary page 5, so CLUT 6 keeps its defaults.
  feed(d, pes({displayDefinition(kPage, 1920, 1080),
               pageComposition(kPage, 7, 1, kModeChange, {{3, 100, 900}, {4, 10, 20}, {9, 0, 0}}),
               regionComposition(kPage, twoBit), regionComposition(kPage, eightBit),
               clutDefinition(kAncillary, 2, 1, {{1, 0x80, 16, 128, 128, 0}}),  // shared: entry 1 black
               clutDefinition(7, 6, 1, {{1, 0x20, 16, 128, 128, 0}}),           // another page's: ignored
               objectData(kPage, 0x101, twoBitLine({1, 3})), endOfDisplaySet(kPage)}));
  SubDisplaySet set;
  // The second take returns false, so a completed display set is handed over once.
  ASSERT_TRUE(d.take(set));
  EXPECT_FALSE(d.take(set)) << "taken once";
  EXPECT_EQ(d.damaged(), 0u);
  EXPECT_EQ(set.displayWidth, 1920);
  EXPECT_EQ(set.displayHeight, 1080);
  EXPECT_EQ(set.timeoutSeconds, 7);
  EXPECT_EQ(set.version, 1);
  ASSERT_EQ(set.regions.size(), 2u) << "region 9 was never composed";
  const SubRegionImage& a = set.regions[0];
  EXPECT_EQ(a.id, 3);
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 900);
  EXPECT_EQ(a.depth, 2);
  // Filled with code 2, the object at x 1 on both fields (the bottom one repeats the top).
  EXPECT_EQ(pixels(a), (std::vector<uint8_t>{2, 1, 3, 2, 2, 2, 2, 2, 2, 1, 3, 2, 2, 2, 2, 2}));
  EXPECT_EQ(a.palette[0] >> 24, 0u);
  // Entry 1 comes from the ancillary page: full-range Y 16 with T 0 is opaque black. Entries 2 and
  // 3 keep the 2-bit defaults listed in the CLUT test below.
  EXPECT_EQ(a.palette[1], 0xFF000000u) << "defined on the ancillary page";
  EXPECT_EQ(a.palette[2], 0xFF000000u);
  EXPECT_EQ(a.palette[3], 0xFF7F7F7Fu);
  const SubRegionImage& b = set.regions[1];
  EXPECT_EQ(b.depth, 8);
  EXPECT_EQ(pixels(b), std::vector<uint8_t>(8, 0)) << "not filled";
  EXPECT_EQ(b.palette[1], 0x40FF0000u) << "CLUT 6 was not defined here: the default";
}

// All steps share one decoder, so each sees the epoch and version that earlier steps left. The
// third step sends timeout 9 with the same version and still yields timeout 5, so an unchanged
// version's composition is not read again. Steps five and six carry no end segment but are still
// expected to complete.
TEST(SubtitleDecoder, EpochsVersionsAndTheEndOfADisplaySet) {
  SubDecoder d(kPage, kAncillary);
  // A 4x1 region with id 0 and default depth code 1; the placements {0, 0, 0} in the steps refer
  // to it.
  const Bytes region = regionComposition(kPage, {.id = 0, .width = 4, .height = 1});
  struct Step {
    const char* what;
    Bytes payload;
    bool completes;
    size_t regions = 0;
    int version = 0, timeout = 0;
  } steps[] = {
      {"a page update before any epoch is passed over",
       pes({pageComposition(kPage, 5, 0, kNormal, {{0, 0, 0}}), region, endOfDisplaySet(kPage)}), false},
      {"an acquisition point begins an epoch",
       pes({pageComposition(kPage, 5, 1, kAcquisition, {{0, 0, 0}}), region, endOfDisplaySet(kPage)}), true, 1, 1, 5},
      {"the same version shows the page again unchanged",
       pes({pageComposition(kPage, 9, 1, kNormal, {}), endOfDisplaySet(kPage)}), true, 1, 1, 5},
      {"a new version takes its region list", pes({pageComposition(kPage, 9, 2, kNormal, {}), endOfDisplaySet(kPage)}),
       true, 0, 2, 9},
      {"regions of the epoch stay for a later page", pes({pageComposition(kPage, 9, 3, kAcquisition, {{0, 0, 0}})}),
       true, 1, 3, 9},
      {"a mode change forgets them", pes({pageComposition(kPage, 9, 4, kModeChange, {{0, 0, 0}})}), true, 0, 4, 9},
      {"another page's composition is not ours", pes({pageComposition(2, 9, 5, kModeChange, {})}), false},
      {"an end segment without a page composition completes nothing", pes({endOfDisplaySet(kPage)}), false},
  };
  for (const Step& s : steps) {
    feed(d, s.payload);
    SubDisplaySet set;
    ASSERT_EQ(d.take(set), s.completes) << s.what;
    // A step that does not complete carries no expected values, so only the take result is
    // checked.
    if (!s.completes) continue;
    EXPECT_EQ(set.regions.size(), s.regions) << s.what;
    EXPECT_EQ(set.version, s.version) << s.what;
    EXPECT_EQ(set.timeoutSeconds, s.timeout) << s.what;
  }
  // Skipping an update before an epoch, a foreign page or a lone end segment must not count as
  // damage.
  EXPECT_EQ(d.damaged(), 0u);
}

TEST(SubtitleDecoder, ARegionOfAnUnchangedVersionKeepsItsPixels) {
  SubDecoder d(kPage, kAncillary);
  // The filled region is drawn first and object 0 then writes code 3 at x 0. This gives 3,1,1,1.
  Region r{.id = 0, .version = 1, .fill = true, .width = 4, .height = 1, .fillCode = 1};
  r.objects = {{0, 0, 0}};
  feed(d, pes({pageComposition(kPage, 0, 0, kModeChange, {{0, 0, 0}}), regionComposition(kPage, r),
               objectData(kPage, 0, twoBitLine({3}))}));
  r.fillCode = 2;  // resent unchanged: no fill
  // The region version stays 1, so the new fill code 2 is not applied and the earlier pixels
  // survive.
  feed(d, pes({pageComposition(kPage, 0, 1, kNormal, {{0, 0, 0}}), regionComposition(kPage, r)}));
  SubDisplaySet set;
  ASSERT_TRUE(d.take(set));
  ASSERT_EQ(set.regions.size(), 1u);
  EXPECT_EQ(pixels(set.regions[0]), (std::vector<uint8_t>{3, 1, 1, 1}));
  r.version = 2;  // a new version fills again
  // Version 2 refills with code 2, and object 0 is not sent again, so its 3 at x 0 is gone.
  feed(d, pes({pageComposition(kPage, 0, 2, kNormal, {{0, 0, 0}}), regionComposition(kPage, r)}));
  ASSERT_TRUE(d.take(set));
  EXPECT_EQ(pixels(set.regions[0]), (std::vector<uint8_t>{2, 2, 2, 2}));
}

TEST(SubtitleDecoder, TheDisplayWindowMovesTheRegions) {
  SubDecoder d(kPage, kAncillary);
  Bytes window = {0x08};
  // Byte 0x08 sets the display-window flag of the display definition segment. The display is 719+1
  // by 575+1 pixels, the window spans x 40..679 and y 30..545, and regions are placed relative to
  // the window's corner.
  u16(window, 719), u16(window, 575);
  u16(window, 40), u16(window, 679), u16(window, 30), u16(window, 545);
  feed(d, pes({segment(0x14, kPage, window), pageComposition(kPage, 0, 0, kModeChange, {{0, 5, 6}}),
               regionComposition(kPage, {.id = 0})}));
  SubDisplaySet set;
  ASSERT_TRUE(d.take(set));
  ASSERT_EQ(set.regions.size(), 1u);
  // Trace: the window's left edge 40 plus the region's x 5 gives 45, and its top 30 plus y 6 gives
  // 36.
  EXPECT_EQ(set.regions[0].x, 45);
  EXPECT_EQ(set.regions[0].y, 36);
  EXPECT_EQ(set.displayWidth, 720);
}

TEST(SubtitleDecoder, DamagedSegmentsAreDroppedAndTheRestGoesOn) {
  Region tooBig{.id = 1, .width = 4096, .height = 4096};
  Region halfObject{.id = 1};
  // Three bytes are appended to the region composition. Byte 5, the low byte of the segment length
  // after the 6-byte header, is then set to the new body size: 10 + 3 = 13.
  Bytes halfEntry = regionComposition(kPage, halfObject);
  halfEntry.insert(halfEntry.end(), {0x00, 0x01, 0x00});  // three bytes of an object entry
  halfEntry[5] = uint8_t(halfEntry.size() - 6);
  // The two pixels land on region 0, because its object list holds object 0. They overwrite x 0
  // and x 1 but leave x 3 at 3.
  Bytes cutPixels = objectData(kPage, 0, {0x10, 0x50});  // two pixels, then a string cut short
  struct Case {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"not a subtitle payload", {0x21, 0x00, 0xFF}},
      {"a payload of two bytes", {0x20}},
      {"a segment header cut short", {0x20, 0x00, 0x0F, 0x10, 0x00}},
      {"a segment longer than its PES", {0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x30, 0x05, 0x00}},
      {"half a region in a page composition", pes({segment(0x10, kPage, {0, 0x10, 1, 0, 0})})},
      {"a region of width 0", pes({regionComposition(kPage, {.id = 1, .width = 0})})},
      {"a reserved depth", pes({regionComposition(kPage, {.id = 1, .depthCode = 5})})},
      {"half an object entry", pes({halfEntry})},
      {"a region beyond the pixels kept", pes({regionComposition(kPage, tooBig)})},
      {"a CLUT entry cut short", pes({clutDefinition(kPage, 0, 3, {}, {1, 0x81, 16})})},
      {"object fields longer than the object", pes({segment(0x13, kPage, {0, 0, 0, 0, 9, 0, 0, 0x10})})},
      {"pixel data cut short", pes({cutPixels})},
      {"a display definition cut short", pes({segment(0x14, kPage, {0, 2})})},
      {"a display beyond the largest kept", pes({displayDefinition(kPage, 8192, 576)})},
  };
  Region r{.id = 0, .fill = true, .width = 4, .height = 1, .fillCode = 3};
  r.objects = {{0, 0, 0}};
  // Each case uses a fresh decoder, so damaged() counts only this case's payload. Each starts from
  // one good epoch: a 4x1 region filled with 3.
  for (const Case& c : cases) {
    SubDecoder d(kPage, kAncillary);
    feed(d, pes({pageComposition(kPage, 0, 0, kModeChange, {{0, 0, 0}}), regionComposition(kPage, r)}));
    SubDisplaySet set;
    ASSERT_TRUE(d.take(set));
    feed(d, c.payload);
    EXPECT_EQ(d.damaged(), 1u) << c.what;
    // The epoch is intact: the next page shows the region as it was (bar what damaged pixel data drew).
    feed(d, pes({pageComposition(kPage, 0, 1, kNormal, {{0, 0, 0}}), endOfDisplaySet(kPage)}));
    ASSERT_TRUE(d.take(set)) << c.what;
    ASSERT_EQ(set.regions.size(), 1u) << c.what;
    EXPECT_EQ(set.regions[0].width, 4) << c.what;
    // 720 is the width with no accepted display definition, so the rejected definitions must not
    // change it.
    EXPECT_EQ(set.displayWidth, 720) << c.what;
    EXPECT_EQ(set.regions[0].pixels[3], 3) << c.what;
  }
}

TEST(SubtitleDecoder, ClutEntriesInFullAndReducedRangeAndTheDefaults) {
  struct Case {
    const char* what;
    Bytes entry;
    // index is the palette entry to read at depth, and colour is the expected ARGB value in which
    // alpha 0 is transparent.
    int depth, index;
    uint32_t colour;
  } cases[] = {
      {"full range black", {1, 0x81, 16, 128, 128, 0}, 2, 1, 0xFF000000},
      {"full range white half transparent", {2, 0x41, 235, 128, 128, 128}, 4, 2, 0x7FFFFFFF},
      {"full range red", {200, 0x21, 81, 240, 90, 0}, 8, 200, 0xFFFE0000},
      {"Y 0 is transparent", {3, 0xE1, 0, 128, 128, 0}, 4, 3, 0},
      {"reduced range white", {1, 0x80, 0xFE, 0x20}, 2, 1, 0xFFFFFFFF},
      {"reduced range transparency", {1, 0x40, 0xFE, 0x23}, 4, 1, 0x3FFFFFFF},
      {"an entry for the 2-bit table leaves the 4-bit one", {1, 0x81, 16, 128, 128, 0}, 4, 1, 0xFFFF0000},
      {"an entry past the 4-bit table leaves it", {17, 0x41, 16, 128, 128, 0}, 4, 1, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh default CLUT, so an entry defined in one case cannot show in
    // another.
    SubClut clut = subDefaultClut(0);
    EXPECT_TRUE(subDefineClut(clut, c.entry.data(), c.entry.size())) << c.what;
    EXPECT_EQ(subPaletteFor(clut, c.depth)[size_t(c.index)], c.colour) << c.what;
  }
  struct Default {
    int depth, index;
    uint32_t colour;
  } defaults[] = {
      {2, 0, 0},
      {2, 1, 0xFFFFFFFF},
      {2, 2, 0xFF000000},
      {2, 3, 0xFF7F7F7F},
      {4, 0, 0},
      {4, 1, 0xFFFF0000},
      {4, 7, 0xFFFFFFFF},
      {4, 8, 0xFF000000},
      {4, 14, 0xFF007F7F},
      {8, 0, 0},
      {8, 6, 0x4000FFFF},
      {8, 0x08, 0x7F000000},
      {8, 0x10, 0xFFAA0000},
      {8, 0x80, 0xFF7F7F7F},
      {8, 0x88, 0xFF000000},
      {8, 0xFF, 0xFF808080},
      {2, 4, 0},  // past the 2-bit table
  };
  const SubClut clut = subDefaultClut(0);
  for (const Default& d : defaults)
    EXPECT_EQ(subPaletteFor(clut, d.depth)[size_t(d.index)], d.colour) << d.depth << "-bit entry " << d.index;
}

// A display set of a real broadcast: a 4-bit region across the picture's foot, drawn by its object's
// two fields of run-length coded pixels.
TEST(SubtitleDecoder, ARealBroadcastDisplaySet) {
  // The capture is read from the ORB_CAPTURES directory, and the test is skipped when the file is
  // absent.
  std::ifstream ts(ORB_CAPTURES "/animal-planet-hd.ts", std::ios::binary);
  if (!ts) GTEST_SKIP() << "capture not found";
  const std::string data((std::istreambuf_iterator<char>(ts)), std::istreambuf_iterator<char>());
  SubDecoder d(2, 2);
  PesAssembler pes(
      [](const PesPacket& p, void* context) {
        // Stream id 0xBD is private stream 1, which carries the subtitle PES. Only its payloads
        // reach the decoder, passed through the context pointer.
        if (p.streamId == 0xBD) static_cast<SubDecoder*>(context)->pes(p.payload, p.size);
      },
      &d);
  for (size_t at = 0; at + 188 <= data.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
    // Each 188-byte packet is kept only if it starts with the 0x47 sync byte and its 13-bit PID,
    // taken from bytes 1 and 2, is 75.
    if (p[0] == 0x47 && ((p[1] & 0x1F) << 8 | p[2]) == 75) pes.push(p);
  }
  // Flushing after the last packet lets the assembler deliver a PES it still holds.
  pes.flush();
  SubDisplaySet set;
  ASSERT_TRUE(d.take(set));
  EXPECT_EQ(d.completed(), 1u) << "the update before the first epoch is passed over";
  EXPECT_EQ(set.timeoutSeconds, 30);
  ASSERT_EQ(set.regions.size(), 1u);
  const SubRegionImage& r = set.regions[0];
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 510);
  EXPECT_EQ(r.width, 720);
  EXPECT_EQ(r.height, 42);
  EXPECT_EQ(r.depth, 4);
  size_t opaque = 0;
  // A pixel counts as opaque when its palette entry has non-zero alpha. The text must cover more
  // than 1000 pixels but less than half of the 720x42 region.
  for (uint8_t v : r.pixels) opaque += (r.palette[v] >> 24) != 0;
  EXPECT_GT(opaque, 1000u) << "the text";
  EXPECT_LT(opaque, r.pixels.size() / 2);
}
