/*
 * Tests DVB text decoding into UTF-16 in three forms. dvbtext_decode takes an explicit table
 * number, dvbtext_decodeAlloc returns a pool block, and dvbtext_selectTable with
 * dvbtext_decodeField reads the selector bytes at the start of a field. SetUp loads the fixture
 * charset tables and TearDown unloads them. The default and 8859 tables decode nothing without
 * them, while UTF-8 needs none.
 */
#include "runtime/text/dvbtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset_fixture.h"
#include "runtime/pool.h"
#include "runtime/text/wstr.h"

namespace {

class DvbTextTest : public ::testing::Test {
 protected:
  void SetUp() override { useFixtureTables(); }
  void TearDown() override { charset_unloadTables(); }
};

struct DecodeCase {
  std::vector<uint8_t> bytes;
  // 1 is the default table with diacritic marks; the small numbers name ISO/IEC 8859 parts,
  // alongside kDvbTextLatin1, kDvbTextUtf8 and kDvbTextUcs2.
  int table;
  std::u16string text;
};

TEST_F(DvbTextTest, DecodesBytesWithTheTableAndComposesDiacritics) {
  // A mark byte followed by a letter composes into one unit. A mark with no such pair gives U+FFFD
  // and keeps the letter. A mark before a space stands alone, and a mark at the end gives U+FFFD.
  const DecodeCase cases[] = {
      // The default table: ISO/IEC 6937, marks before their letter.
      {{0xC2, 'e'}, 1, u"é"},
      {{'f', 'r', 'a', 'n', 0xCB, 'c', 'a', 'i', 's'}, 1, u"français"},
      {{'F', 'u', 0xFB, 'b', 'a', 'l', 'l'}, 1, u"Fußball"},
      {{'N', 0xC8, 'u', 'r', 'n', 'b', 'e', 'r', 'g'}, 1, u"Nürnberg"},
      {{0xCF, 's', 0xCF, 'Z', 0xCA, 'u', 0xC4, 'O'}, 1, u"šŽůÕ"},
      {{0xC2, 'd', 0xCF, 'd', 0xC2, 'T', 0xCF, 'T'}, 1, u"ďďŤŤ"},  // acute and caron agree on d and t
      {{0xC1, 'a', 0xC3, 'O', 0xC2, 'y', 0xC4, 'n'}, 1, u"àÔýñ"},
      {{0xCD, 'o', 0xCE, 'e', 0xC7, 'z', 0xC6, 'g', 0xC5, 'A', 0xC3, 'w'}, 1, u"őężğĀŵ"},
      {{0xC2, ' ', 0xCB, ' ', 0xCF, ' '}, 1, u"´¸ˇ"},  // a mark before a space stands alone
      {{0xA4, 0xA8, 0xE9, 0xF9, 0xEA, 0xE8, 0xD0, 0xB4}, 1, u"€¤ØøŒŁ—×"},
      {{0xA6, 0xD8, 0xE5, 0xC0, 0xC9, 0xCC}, 1, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // unused
      {{0xC2, 'x'}, 1, u"\uFFFDx"},  // no such pair: the letter is kept
      {{0xC8, 0xC8, 'a'}, 1, u"\uFFFDä"},
      {{0xC2, 0xE9}, 1, u"\uFFFDØ"},
      {{0xC2, 0x0A}, 1, u"\uFFFD2"},
      {{'a', 0xC2}, 1, u"a\uFFFD"},  // a mark at the end has no letter
      {{0x80, 'x', 0x0A, 0x00, 0x1F}, 1, u"€x222"},
      {{0x81, 0x9F, 0x7F, 0xA0, 0xFF}, 1, u"\u0081\u009F\u007F\u00A0\u00AD"},
      // ISO/IEC 8859 parts: no marks.
      {{0xC8, 'a', 0xE9, 0xA4, 0xFF}, kDvbTextLatin1, u"Èaé¤ÿ"},
      {{0xB0, 0xC0, 0xEF}, 5, u"АРя"},  // Cyrillic
      {{0xC1, 'a', 0x80}, 7, u"Αa€"},
      {{0xA4, 0xBC}, 15, u"€Œ"},
      {{0xA1, 0xFF}, 16, u"Ąÿ"},
      {{0xA5}, 3, u"\uFFFD"},  // undefined in 8859-3
      // UTF-8: a malformed or cut sequence gives one U+FFFD and the text goes on.
      {{'F', 'u', 0xC3, 0x9F, 'b', 0xE2, 0x82, 0xAC, 0xD0, 0x96}, kDvbTextUtf8, u"Fußb€Ж"},
      {{'a', 0xE2, 0x82}, kDvbTextUtf8, u"a\uFFFD"},
      {{'a', 0xF0, 0x9F, 0x98}, kDvbTextUtf8, u"a\uFFFD"},
      {{0xC3}, kDvbTextUtf8, u"\uFFFD"},
      {{0xE2, 'x', 0x80, 'b'}, kDvbTextUtf8, u"\uFFFDx\uFFFDb"},
      {{0xC0, 0xAF, 0xE0, 0x80, 0xAF}, kDvbTextUtf8, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong forms
      {{0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80},
       kDvbTextUtf8,
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},                              // a surrogate, beyond U+10FFFF
      {{0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBF, 0xBD}, kDvbTextUtf8, u"\uFFFD\uFFFD"},  // beyond 16 bits
      {{0x00, 0x0A, 0xC2, 0x8A, 0xFF}, kDvbTextUtf8, u"22\u008A\uFFFD"},
      // UCS-2: big-endian units, a lone last byte replaced.
      {{0x00, 'A', 0x04, 0x16, 0x00, 0x00, 0x20}, kDvbTextUcs2, u"AЖ2\uFFFD"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    // Every case yields at most one unit per byte, so one extra unit holds the terminator. The
    // 0x5555 fill means the string check passes only if decode writes that terminator after its n
    // units.
    std::vector<char16_t> dst(c.bytes.size() + 1, 0x5555);
    // Returns the number of units written, not counting the terminator.
    int32_t n = dvbtext_decode(c.bytes.data(), dst.data(), static_cast<int32_t>(c.bytes.size()), c.table);
    EXPECT_EQ(n, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(std::u16string(dst.data()), c.text);
  }
}

TEST_F(DvbTextTest, RefusesBadArguments) {
  const uint8_t bytes[] = {'a', 'b'};
  char16_t dst[3] = u"zz";
  EXPECT_EQ(dvbtext_decode(bytes, dst, 2, 0), 0);
  // Even a refused table empties the destination by zeroing its first unit.
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dvbtext_decode(bytes, dst, 2, 17), 0);
  EXPECT_EQ(dvbtext_decode(bytes, dst, 0, 1), 0);
  EXPECT_EQ(dvbtext_decode(bytes, dst, -1, 1), 0);
  EXPECT_EQ(dvbtext_decode(nullptr, dst, 2, 1), 0);
  EXPECT_EQ(dvbtext_decode(bytes, nullptr, 2, 1), 0);
  EXPECT_EQ(dvbtext_decode(bytes, dst, 2, kDvbTextUtf8 + 1), 0);
  EXPECT_EQ(dvbtext_decodeAlloc(bytes, 2, 17), nullptr);
  EXPECT_EQ(dvbtext_decodeAlloc(bytes, 0, 1), nullptr);
}

TEST_F(DvbTextTest, DecodesNothingWithoutTheCodePageTable) {
  // Unloading and clearing the loader leaves nothing that could bring the tables back for this
  // test.
  charset_unloadTables();
  charset_setTableLoader(nullptr);
  const uint8_t bytes[] = {'a', 'b'};
  char16_t dst[3];
  EXPECT_EQ(dvbtext_decode(bytes, dst, 2, 1), 0);
  EXPECT_EQ(dvbtext_decode(bytes, dst, 2, kDvbTextLatin1), 0);
  EXPECT_EQ(dvbtext_decodeAlloc(bytes, 2, 1), nullptr);
  EXPECT_EQ(dvbtext_decode(bytes, dst, 2, kDvbTextUtf8), 2);  // needs no table
}

TEST_F(DvbTextTest, AllocatedTextsHaveTheirExactSize) {
  int64_t before = pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse;
  // Six bytes compose to four units, because the acute and caron marks merge with their letters,
  // so the block holds four units plus the terminator: 10 bytes.
  const uint8_t composed[] = {'C', 0xC2, 'e', 0xCF, 'z', 'k'};
  char16_t* text = dvbtext_decodeAlloc(composed, 6, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Céžk");
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse - before, 5 * 2);
  wstr_free(text);
  const uint8_t utf8[] = {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 'k'};
  text = dvbtext_decodeAlloc(utf8, 6, kDvbTextUtf8);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"é€k");
  // Six UTF-8 bytes give three units, so with the terminator the block is 8 bytes; its size
  // follows the decoded text, not the input length.
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse - before, 4 * 2);
  wstr_free(text);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse, before);
}

struct SelectorCase {
  std::vector<uint8_t> field;
  int table;
  // How many leading bytes the selector takes: 0 when there is no selector or the field is
  // refused.
  int32_t selectorLength;
  const char16_t* text;  // dvbtext_decodeField, null when nothing is decoded
};

TEST_F(DvbTextTest, SelectorBytesChooseTheTable) {
  const SelectorCase cases[] = {
      {{'A', 0xCB, 'c', 0xFB}, 1, 0, u"Açß"},
      {{0x01, 0xB0}, 5, 1, u"А"},
      {{0x03, 0xC1}, 7, 1, u"Α"},
      {{0x0B, 0xA4}, 15, 1, u"€"},
      {{0x08, 0xE9}, 12, 1, u"é"},                    // there is no 8859-12: its block is Latin-1
      {{0x10, 0x00, 0x07, 0xC1, 0xC2}, 7, 3, u"ΑΒ"},  // three-byte selector names the part
      {{0x10, 0x00, 0x02, 0xA9}, 2, 3, u"Š"},
      {{0x10, 0x00, 0x01, 0xC8, 'a', 0xE9}, kDvbTextLatin1, 3, u"Èaé"},  // Latin-1 itself: no marks
      {{0x10, 0x00, 0x0F, 0xBC}, 15, 3, u"Œ"},
      {{0x10, 0x00, 0x0C, 'a'}, 0, 0, nullptr},  // reserved
      {{0x10, 0x00, 0x10, 'a'}, 0, 0, nullptr},
      {{0x10, 0x01, 0x01, 'a'}, 0, 0, nullptr},
      {{0x10, 0x00}, 0, 0, nullptr},        // cut short
      {{0x10, 0x00, 0x05}, 5, 3, nullptr},  // a selector and no text
      {{0x00, 'a'}, 0, 0, nullptr},
      {{0x0C, 'a'}, 0, 0, nullptr},
      {{0x0F, 'a'}, 0, 0, nullptr},
      {{0x15, 'a', 0xC3, 0xA9, 0xE2, 0x82}, kDvbTextUtf8, 1, u"aé\uFFFD"},
      {{0x15}, kDvbTextUtf8, 1, nullptr},
      {{0x11, 0x00, 'a', 0x01, 0x7E}, kDvbTextUcs2, 1, u"až"},
      {{0x12, 'a'}, 0, 0, nullptr},  // Korean, Chinese and the rest: not decoded
      {{0x14, 'a'}, 0, 0, nullptr},
      {{0x1F, 0x01, 'a'}, 0, 0, nullptr},
      {{}, 0, 0, nullptr},
  };
  // selectTable returns the table and the selector length; a refused field gives 0 and 0, and
  // decodeField then gives null. A field starting with a letter has no selector and uses table 1.
  // Single selector bytes map to parts four higher, e.g. 0x01 to 5 and 0x0B to 15. 0x10 takes
  // three bytes whose last one names the part, and a selector with no text still selects, yet
  // decodeField gives null.
  for (const SelectorCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.field));
    // Starts at -1 so the check shows that the length is written even for a refused field.
    int32_t length = -1;
    EXPECT_EQ(dvbtext_selectTable(c.field.data(), static_cast<int32_t>(c.field.size()), &length), c.table);
    EXPECT_EQ(length, c.selectorLength);
    char16_t* text = dvbtext_decodeField(c.field.data(), static_cast<int32_t>(c.field.size()));
    if (c.text) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::u16string(text), c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
    wstr_free(text);
  }
}

}  // namespace
