// The bundle line reader and the reading of a whole bundle member.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundle_bytes.h"
#include "gui/theme/resource_bundle.h"
#include "runtime/pool.h"

namespace {

struct Read {
  bool ok;
  uint32_t id = 0;
  std::u16string text;
  size_t consumed = 0;  // bytes the cursor moved
};

// Reads one line from a heap copy of exactly the given units.
Read readOne(const std::u16string& units) {
  std::vector<uint8_t> bytes = unitsLE(units);
  auto buffer = std::make_unique<uint8_t[]>(bytes.size() + 1);  // +1: a valid pointer for empty input
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  const uint8_t* cursor = buffer.get();
  ResourceString* s = bundleReadLine(&cursor, buffer.get() + bytes.size());
  if (!s) {
    EXPECT_EQ(cursor, buffer.get()) << "a refused line leaves the cursor";
    return {false};
  }
  Read r{true, s->serial, resStringText(s), size_t(cursor - buffer.get())};
  object_delete(s);
  return r;
}

TEST(BundleLineReader, AcceptsLinesWithAnyLineEnd) {
  struct Case {
    std::u16string units;
    uint32_t id;
    std::u16string text;
    size_t consumedUnits;
  };
  const Case cases[] = {
      {u"120|65|Next page\r\n7|65|x", 120, u"Next page", 18},
      {u"120|65|Next page\n7|65|x", 120, u"Next page", 17},
      // A lone CR ends the line without swallowing the next line's first digit.
      {u"120|65|Next page\r7|65|x", 120, u"Next page", 17},
      // The last line may end at the end of the entry.
      {u"3|65|Zu", 3, u"Zu", 7},
      // The text runs to the next bar; an empty text is a text.
      {u"5|65|left|right\r\n", 5, u"left", 17},
      {u"12|65|\r\n", 12, u"", 8},
      {u"0065|065|\u000F\r\n", 65, u"\u000F", 12},
      {u"2147483647|65|max\n", 2147483647u, u"max", 18},
      // A zero unit ends the text (the rest of the line is still consumed).
      {std::u16string(u"7|65|ab\0cd\r\n", 12), 7, u"ab", 12},
  };
  for (const Case& c : cases) {
    Read r = readOne(c.units);
    ASSERT_TRUE(r.ok) << std::string(c.units.begin(), c.units.end());
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.consumed, c.consumedUnits * 2);
  }
}

TEST(BundleLineReader, RefusesMalformedLines) {
  const std::u16string cases[] = {
      u"",               // end of the entry
      u"\r\n",           // blank line
      u"# comment\r\n",  // no fields
      u"120|64|Wrong type\r\n",
      u"120|65\r\n",  // two fields
      u"|65|no id\r\n",
      u"12a|65|x\r\n",
      u"-1|65|x\r\n",
      u"2147483648|65|x\r\n",  // id beyond 31 bits
      u"7|6 5|x\r\n",
  };
  for (const std::u16string& c : cases) EXPECT_FALSE(readOne(c).ok) << std::string(c.begin(), c.end());
}

TEST(BundleLineReader, LineLengthLimit) {
  auto line = [](size_t units) {
    std::u16string s = u"9|65|";
    s.append(units - s.size(), u'w');
    return s;
  };
  // 255 units fit, with or without a line end; a 256th unit without a line end is refused.
  EXPECT_TRUE(readOne(line(255) + u"\r\n").ok);
  EXPECT_TRUE(readOne(line(255)).ok);
  EXPECT_FALSE(readOne(line(256) + u"\r\n").ok);
  EXPECT_FALSE(readOne(line(300)).ok);
}

TEST(BundleLineReader, OddTrailingByteEndsTheEntry) {
  std::vector<uint8_t> bytes = unitsLE(u"4|65|ab");
  bytes.push_back('c');
  auto buffer = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  const uint8_t* cursor = buffer.get();
  const uint8_t* end = buffer.get() + bytes.size();
  ResourceString* s = bundleReadLine(&cursor, end);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(resStringText(s)), u"ab");
  object_delete(s);
  EXPECT_EQ(bundleReadLine(&cursor, end), nullptr);
}

// A whole member read into a bundle.
class BundleEntry : public ::testing::Test {
 protected:
  void TearDown() override { bundleDelete(bundle_); }
  ResourceBundle* read(const std::vector<uint8_t>& bytes) {
    data_ = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), data_.get());
    bundleDelete(bundle_);
    return bundle_ = bundleFromEntry("xx", data_.get(), int32_t(bytes.size()));
  }
  std::u16string text(int32_t id) const { return bundleLookup(bundle_, id); }
  ResourceBundle* bundle_ = nullptr;
  std::unique_ptr<uint8_t[]> data_;
};

TEST_F(BundleEntry, MalformedLineEndsTheBundleAndKeepsWhatCameBefore) {
  ASSERT_NE(read(bundleBytes(u"120|65|Shift\r\n121|64|Wrong\r\n122|65|Lost\r\n")), nullptr);
  EXPECT_EQ(text(120), u"Shift");
  EXPECT_EQ(text(121), u"");
  EXPECT_EQ(text(122), u"");
  EXPECT_EQ(bundle_->strings.size(), 1u);
}

TEST_F(BundleEntry, FirstOfTwoEqualIdsWinsAndOverlongLineEndsTheBundle) {
  std::u16string lines = u"1|65|one\r\n1|65|again\r\n2|65|two\r\n";
  lines += std::u16string(300, u'x');
  lines += u"\r\n3|65|three\r\n";
  ASSERT_NE(read(bundleBytes(lines)), nullptr);
  EXPECT_EQ(text(1), u"one");
  EXPECT_EQ(text(2), u"two");
  EXPECT_EQ(text(3), u"");
}

TEST_F(BundleEntry, TextsWithAZeroUnitGiveBackEveryByte) {
  const int64_t before = pool_stats(POOL_FTA_APPLICATION_RESOURCES).bytesInUse;
  ASSERT_NE(read(bundleBytes(std::u16string(u"1|65|a\0\0\0\r\n2|65|\0b\r\n", 20))), nullptr);
  EXPECT_EQ(text(1), u"a");
  EXPECT_EQ(text(2), u"");
  bundleDelete(bundle_);
  bundle_ = nullptr;
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_RESOURCES).bytesInUse, before);
}

TEST_F(BundleEntry, HeaderOnlyIsEmptyAndShortMemberFails) {
  ASSERT_NE(read(bundleBytes(u"")), nullptr);
  EXPECT_TRUE(bundle_->strings.empty());
  EXPECT_EQ(std::string(bundle_->code), "xx");
  EXPECT_EQ(read(std::vector<uint8_t>(15, 0)), nullptr);
}

}  // namespace
