// The pixel code strings of each depth with their run lengths, the map tables and the cut-down to a
// shallower region, the non-modifying colour, lines, and damaged or misplaced data.
#include "broadcast/subtitles/sub_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sub_segments.h"

using namespace subtest;

namespace {

// Every canvas starts filled with 9, a value no case writes, so any untouched pixel reads 9.
constexpr int kWidth = 12, kUnwritten = 9;

struct Case {
  const char* what;
  int regionDepth;
  Bytes data;
  std::vector<uint8_t> row0, row2 = {};
  bool ok = true;
  bool nonModifying = false;
  int x = 0;
};

// Pads the given start to kWidth pixels with kUnwritten.
std::vector<uint8_t> row(const std::vector<uint8_t>& start) {
  std::vector<uint8_t> r(kWidth, kUnwritten);
  std::copy(start.begin(), start.end(), r.begin());
  return r;
}

Bytes twoBitEnd(Bits& b) { return b.put(0, 2).put(0, 1).put(0, 1).put(0, 2).bytes(); }
Bytes fourBitEnd(Bits& b) { return b.put(0, 4).put(0, 1).put(0, 3).bytes(); }
Bytes eightBitEnd(Bits& b) { return b.put(0, 8).put(0, 1).put(0, 7).bytes(); }

std::vector<Case> cases() {
  std::vector<Case> c;
  {
    Bits b;
    b.put(0x10, 8).put(1, 2).put(2, 2).put(3, 2);
    b.put(0, 2).put(1, 1).put(1, 3).put(3, 2);  // run 3-10: four of 3
    b.put(0, 2).put(0, 1).put(1, 1);            // one 0
    b.put(0, 2).put(0, 1).put(0, 1).put(1, 2);  // two 0s
    // Trace: 1, 2, 3, then four 3s make seven pixels, and one 0 plus two 0s make ten.
    c.push_back({"2-bit codes, a short run and the zero codes", 2, twoBitEnd(b), row({1, 2, 3, 3, 3, 3, 3, 0, 0, 0})});
  }
  {
    Bits b;
    // The twelve 1s already reach x 12, so the following run writes nothing.
    b.put(0x10, 8).put(0, 2).put(0, 1).put(0, 1).put(2, 2).put(0, 4).put(1, 2);  // run 12-27: twelve of 1
    b.put(0, 2).put(0, 1).put(0, 1).put(3, 2).put(0, 8).put(2, 2);               // run 29-284, past the edge
    c.push_back({"2-bit long runs stop at the region's edge", 2, twoBitEnd(b), std::vector<uint8_t>(kWidth, 1)});
  }
  {
    Bits b;
    b.put(0x11, 8).put(5, 4);
    b.put(0, 4).put(0, 1).put(2, 3);                        // run 3-9 of 0: four
    b.put(0, 4).put(1, 1).put(0, 1).put(1, 2).put(0xA, 4);  // run 4-7: five of A
    b.put(0, 4).put(1, 1).put(1, 1).put(0, 2);              // one 0
    // Trace: 1 + 4 + 5 + 1 = 11 pixels, so one of the last two 0s fits and the other falls past x
    // 11.
    b.put(0, 4).put(1, 1).put(1, 1).put(1, 2);              // two 0s, the second past the edge
    c.push_back({"4-bit codes, short runs and the zero codes", 4, fourBitEnd(b),
                 row({5, 0, 0, 0, 0, 0xA, 0xA, 0xA, 0xA, 0xA, 0, 0})});
  }
  {
    Bits b;
    b.put(0x11, 8).put(0, 4).put(1, 1).put(1, 1).put(2, 2).put(1, 4).put(3, 4);  // run 9-24: ten of 3
    b.put(0, 4).put(1, 1).put(1, 1).put(3, 2).put(0, 8).put(4, 4);               // run 25-280 of 4
    c.push_back({"4-bit long runs", 4, fourBitEnd(b), row({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4})});
  }
  {
    Bits b;
    b.put(0x12, 8).put(0x80, 8);
    b.put(0, 8).put(0, 1).put(2, 7);               // two 0s
    b.put(0, 8).put(1, 1).put(4, 7).put(0xC3, 8);  // four of C3
    c.push_back({"8-bit codes and runs", 8, eightBitEnd(b), row({0x80, 0, 0, 0xC3, 0xC3, 0xC3, 0xC3})});
  }
  {
    Bits b;
    b.put(0x10, 8).put(1, 2).put(2, 2).put(3, 2);
    // With no map table, the default 2-to-4 map turns codes 1, 2, 3 into 7, 8, F.
    c.push_back({"2-bit codes in a 4-bit region through the default map", 4, twoBitEnd(b), row({7, 8, 0xF})});
  }
  {
    Bits b;
    // 0x20 loads a 2-to-4 map: the nibbles 1, 2, 3, 4 of 0x1234 are the values for codes 0..3, so
    // codes 1, 2, 3 give 2, 3, 4.
    b.put(0x20, 8).put(0x1234, 16).put(0x10, 8).put(1, 2).put(2, 2).put(3, 2);
    c.push_back({"a 2-to-4 map table", 4, twoBitEnd(b), row({2, 3, 4})});
  }
  {
    Bits b;
    b.put(0x10, 8).put(1, 2).put(3, 2);
    c.push_back({"2-bit codes in an 8-bit region", 8, twoBitEnd(b), row({0x77, 0xFF})});
  }
  {
    Bits b;
    // 0x22 loads a 4-to-8 map of sixteen bytes 0x80..0x8F, so code 5 becomes 0x85.
    b.put(0x22, 8);
    for (int i = 0; i < 16; ++i) b.put(0x80 + i, 8);
    b.put(0x11, 8).put(5, 4);
    c.push_back({"a 4-to-8 map table", 8, fourBitEnd(b), row({0x85})});
  }
  {
    Bits b;
    b.put(0x12, 8).put(0x80, 8).put(0x01, 8).put(0xC0, 8);
    c.push_back({"8-bit codes cut down to a 2-bit region", 2, eightBitEnd(b), row({2, 1, 3})});
  }
  {
    Bits b;
    b.put(0x11, 8).put(0x8, 4).put(0x1, 4).put(0x9, 4);
    c.push_back({"4-bit codes cut down to a 2-bit region", 2, fourBitEnd(b), row({2, 1, 3})});
  }
  {
    Bits b;
    b.put(0x10, 8).put(2, 2).put(1, 2).put(2, 2);
    // Code 1 is the non-modifying colour here, so x 1 keeps its 9 while both 2s are written.
    Case k{"the non-modifying colour leaves the region as it was", 2, twoBitEnd(b), row({2, kUnwritten, 2})};
    k.nonModifying = true;
    c.push_back(k);
  }
  {
    Bytes d = twoBitLine({1});
    Bytes second = twoBitLine({2, 3});
    d.insert(d.end(), second.begin(), second.end());
    c.push_back({"an end of line goes on two lines down at the left", 2, d, row({1}), row({2, 3})});
  }
  {
    Bits b;
    b.put(0x10, 8).put(1, 2).put(1, 2).put(0, 2).put(1, 1);  // a run cut short
    // The string breaks off inside a switch code. The two 1s already written stay, and the call
    // returns false.
    Case k{"a string cut short fails and keeps what came before", 2, b.bytes(), row({1, 1})};
    k.ok = false;
    c.push_back(k);
  }
  {
    Bits b;
    b.put(0x10, 8).put(3, 2);
    Bytes d = twoBitEnd(b);
    d.push_back(0x33);
    Case k{"an unknown sub-block fails", 2, d, row({3})};
    k.ok = false;
    c.push_back(k);
  }
  {
    // With x = kWidth the object starts past the right edge; the call still succeeds but writes
    // nothing.
    Case k{"an object right of the region writes nothing", 2, twoBitLine({1, 2, 3}), row({})};
    k.x = kWidth;
    c.push_back(k);
  }
  return c;
}

}  // namespace

TEST(SubtitlePixels, CodeStringsLandInTheRegionAsTheyShould) {
  for (const Case& k : cases()) {
    std::vector<uint8_t> pixels(kWidth * 3, kUnwritten);
    SubCanvas canvas{pixels.data(), kWidth, 3, k.regionDepth};
    SubMaps maps;
    EXPECT_EQ(subDrawField(canvas, k.x, 0, 0, k.data.data(), k.data.size(), maps, k.nonModifying), k.ok) << k.what;
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + kWidth), k.row0) << k.what;
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + kWidth, pixels.begin() + 2 * kWidth), row({})) << k.what;
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 2 * kWidth, pixels.end()), k.row2.empty() ? row({}) : k.row2)
        << k.what;
  }
}

TEST(SubtitlePixels, TheBottomFieldFillsTheLinesBetweenAndNothingLandsBelow) {
  std::vector<uint8_t> pixels(4 * 3, kUnwritten);
  SubCanvas canvas{pixels.data(), 4, 3, 2};
  SubMaps maps;
  Bytes top = twoBitLine({1, 1});
  Bytes two = twoBitLine({3});
  top.insert(top.end(), two.begin(), two.end());
  const Bytes line = twoBitLine({2, 2, 2, 2, 2, 2});
  Bytes bottom = line;
  bottom.insert(bottom.end(), line.begin(), line.end());  // its second line is below the region
  EXPECT_TRUE(subDrawField(canvas, 1, 0, 0, top.data(), top.size(), maps, false));
  EXPECT_TRUE(subDrawField(canvas, 1, 0, 1, bottom.data(), bottom.size(), maps, false));
  EXPECT_EQ(pixels, (std::vector<uint8_t>{9, 1, 1, 9, 9, 2, 2, 2, 9, 3, 9, 9}));
}
