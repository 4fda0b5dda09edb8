// The built resource archives of the receiver root, read back through the receiver's own file layer,
// zip reader, text tables and PNG decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/system/loading_screen.h"
#include "colour_table.h"
#include "devices/decoder/mpeg_decoder.h"
#include "graphics/files/charset_loader.h"
#include "graphics/files/file.h"
#include "graphics/files/zip.h"
#include "graphics/fonts/font.h"
#include "gui/theme/string_ids.h"
#include "host/root.h"
#include "runtime/text/charset_tables.h"
#include "runtime/text/wstr.h"
#include "text_bundles.h"

namespace {

struct Bytes {
  std::vector<uint8_t> data;
  bool ok = false;
};

class ResourceRoot : public ::testing::Test {
 protected:
  void SetUp() override { host_setRoot(ORB_BINARY_DIR "/root"); }

  // A member of the inner archive of a nested archive file, through the receiver's reader.
  static Bytes nestedMember(const char* archive, const char* name) {
    int32_t size = 0;
    uint8_t* p = zip_findNestedMember(archive, name, &size);
    Bytes b;
    if (p) {
      b.data.assign(p, p + size);
      b.ok = true;
      zip_freeData(p, size);
    }
    return b;
  }

  // Every member name of the inner archive, checking that each one is deflated.
  static std::vector<std::string> innerNames(const char* archive) {
    int32_t size = 0;
    uint8_t* inner = zip_loadNested(archive, &size);
    std::vector<std::string> names;
    if (!inner) return names;
    ZipCursor c = zip_cursor(inner, size);
    while (ZipMember* m = zip_nextMember(&c)) {
      EXPECT_EQ(m->method, kZipMethodDeflated) << m->name;
      names.push_back(m->name);
      zip_freeMember(m);
    }
    zip_freeData(inner, size);
    return names;
  }

  static TextTable bundle(const std::string& code) {
    Bytes b = nestedMember("data/resources.zip", (code + "/StringBundle.dat").c_str());
    std::vector<std::string> errors;
    TextTable t = b.ok ? bundle_decode(b.data.data(), b.data.size(), errors) : TextTable{};
    for (const std::string& e : errors) ADD_FAILURE() << code << ": " << e;
    return t;
  }
};

const char* const kLanguages[] = {"en", "ge", "fr", "es", "it", "pt", "tk", "ar", "sv", "cs", "sk"};

TEST_F(ResourceRoot, EveryArchiveIsPresentAndPassesUnzip) {
  for (const char* name : {"data/resources.zip", "data/graphics.zip", "data/logo.zip"}) {
    EXPECT_GT(file_size(name, nullptr), 0) << name;
    std::string cmd = "unzip -tqq '" + host_mapPath(name) + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
  }
}

TEST_F(ResourceRoot, ResourcesHoldEveryBundleTheColoursAndTheCharacterTables) {
  std::vector<std::string> names = innerNames("data/resources.zip");
  std::set<std::string> expected = {"skin/Colors.dat", "iso/ISO8859.dat", "iso/uppercase.dat"};
  for (const char* code : kLanguages) expected.insert(std::string(code) + "/StringBundle.dat");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  EXPECT_EQ(names.size(), expected.size()) << "a member name occurs twice";
}

TEST_F(ResourceRoot, LogoIsAPalMpeg2StillUnderItsStartupName) {
  int32_t size = 0;
  uint8_t* p = zip_findMember("data/logo.zip", "bootlogo.m2v", &size);
  ASSERT_NE(p, nullptr);
  ASSERT_GT(size, 8);
  std::vector<uint8_t> s(p, p + size);
  zip_freeData(p, size);
  // Sequence header: 00 00 01 B3, then 12 bits of width and 12 bits of height.
  ASSERT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 0xB3}));
  EXPECT_EQ(s[4] << 4 | s[5] >> 4, 720);
  EXPECT_EQ((s[5] & 0x0F) << 8 | s[6], 576);
  // An intra-coded picture follows: picture start code 00 00 01 00 with coding type 1 (I).
  const uint8_t pictureStart[] = {0, 0, 1, 0};
  auto pic = std::search(s.begin(), s.end(), std::begin(pictureStart), std::end(pictureStart));
  ASSERT_NE(pic, s.end());
  ASSERT_LT(pic + 6, s.end());
  EXPECT_EQ((pic[5] >> 3) & 7, 1);
}

// Start-up writes its loading texts and pulses its square over the boot logo: behind them the
// decoded picture must be plain sky (no planet, ring, name or star), dark enough for the light text.
TEST_F(ResourceRoot, LogoLeavesPlainSkyBehindTheLoadingTexts) {
  int32_t size = 0;
  uint8_t* p = zip_findMember("data/logo.zip", "bootlogo.m2v", &size);
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> luma;
  MpegDecoder* decoder = MpegDecoder::create(
      [](const MpegFrame& f, void* context) {
        auto& y = *static_cast<std::vector<uint8_t>*>(context);
        y.resize(size_t(f.width) * f.height);
        for (int row = 0; row < f.height; ++row)
          std::copy_n(f.y + size_t(row) * f.yStride, f.width, y.begin() + size_t(row) * f.width);
      },
      &luma);
  ASSERT_NE(decoder, nullptr);
  decoder->feed(p, size_t(size));
  decoder->finish();
  delete decoder;
  zip_freeData(p, size);
  ASSERT_EQ(luma.size(), 720u * 576u);

  ASSERT_EQ(font_loadSystemFonts(), 3);
  Font* font = font_systemFont(24);
  struct Box {
    const char* what;
    int x0, y0, x1, y1;
  };
  auto textBox = [&](const char* text, int x, int y) {
    int top = y - font_baselineOffset(font);
    return Box{text, x - 6, top - 6, x + font_textWidth(font, text) + 6, top + font_lineHeight(font) + 6};
  };
  // The texts as start-up draws them (at 200, 200 and 150, 250), and the square at both of its heights.
  const Box boxes[] = {textBox(kLoadingTitle, 200, 200),
                       textBox(kLoadingVersion, 150, 250),
                       {"loading square", kLoadingSquareX - 6, kLoadingSquareY - 32 - 6,
                        kLoadingSquareX + kLoadingSquareSize + 6, kLoadingSquareY + kLoadingSquareSize + 6}};
  font_closeAll();
  for (const Box& b : boxes) {
    int lo = 255, hi = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) {
        lo = std::min<int>(lo, luma[size_t(y) * 720 + x]);
        hi = std::max<int>(hi, luma[size_t(y) * 720 + x]);
      }
    EXPECT_LE(hi - lo, 12) << b.what << ": something other than sky lies behind it";
    EXPECT_LE(hi, 70) << b.what << ": the sky behind it is too light for the light text";
  }
}

// What the code names comes from its one list of ids; the build of the pack already refuses a
// language that lacks one. Here: the English bundle as built has each of them, and no empty text.
TEST_F(ResourceRoot, EnglishHasEveryIdTheCodeNamesAndNoEmptyText) {
  TextTable en = bundle("en");
#define ORB_EXPECT_IN_EN(name, id, ...) EXPECT_TRUE(en.count(id)) << #name " (" << id << ") missing in en";
  ORB_BUNDLE_STRING_IDS(ORB_EXPECT_IN_EN)
#undef ORB_EXPECT_IN_EN
  for (const auto& [id, text] : en) EXPECT_FALSE(text.empty()) << id;
}

TEST_F(ResourceRoot, CompleteLanguagesHaveTheIdsOfEnglishAndTheOthersFallBackToIt) {
  TextTable en = bundle("en");
  auto ids = [](const TextTable& t) {
    std::set<int32_t> s;
    for (const auto& kv : t) s.insert(kv.first);
    return s;
  };
  for (const char* code : {"ge", "fr", "es", "it"}) {
    TextTable t = bundle(code);
    EXPECT_EQ(ids(t), ids(en)) << code;
    // Translated, not copied: most texts differ from English (numbers, units and names may not).
    size_t same = std::count_if(t.begin(), t.end(),
                                [&](const auto& kv) { return en.count(kv.first) && en.at(kv.first) == kv.second; });
    EXPECT_LT(same * 3, t.size()) << code << " looks untranslated";
    // The multi-tap key sets keep their digit last, so digit entry by repeated presses still works.
    for (int32_t id = 100; id <= 119; ++id) EXPECT_EQ(t.at(id).back(), en.at(id).back()) << code << " " << id;
  }
  for (const char* code : {"pt", "tk", "ar", "sv", "cs", "sk"}) EXPECT_EQ(ids(bundle(code)), ids(en)) << code;
}

// WCAG 2 relative luminance and contrast, computed here independently of the pack's own check.
double luminance(uint32_t argb) {
  auto ch = [](uint32_t c) {
    double s = c / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * ch(argb >> 16 & 0xFF) + 0.7152 * ch(argb >> 8 & 0xFF) + 0.0722 * ch(argb & 0xFF);
}
double contrast(uint32_t a, uint32_t b) {
  double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(ResourceRoot, EverySkinHasOpaqueColoursWithReadableTextOnEveryFill) {
  Bytes b = nestedMember("data/resources.zip", "skin/Colors.dat");
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(b.data.size(), 16u + 9u * 236u);
  EXPECT_TRUE(std::all_of(b.data.begin(), b.data.begin() + 16, [](uint8_t v) { return v == 0; }));
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(b.data[at] | b.data[at + 1] << 8 | b.data[at + 2] << 16) |
           static_cast<uint32_t>(b.data[at + 3]) << 24;
  };
  // {group, text word, fill word}; group 9 = the prompt fills under group 7's text.
  const int pairs[][3] = {{0, 0, 1}, {0, 3, 4}, {1, 0, 4}, {1, 3, 4}, {1, 0, 1}, {2, 0, 1}, {2, 3, 2}, {2, 3, 4},
                          {3, 0, 1}, {3, 3, 4}, {4, 0, 1}, {4, 3, 4}, {5, 0, 1}, {6, 0, 1}, {6, 0, 2}, {6, 3, 4},
                          {7, 0, 1}, {8, 0, 1}, {8, 0, 2}, {8, 3, 4}, {9, 0, 0}, {9, 0, 1}, {9, 0, 2}};
  for (int skin = 0; skin < 9; ++skin) {
    size_t rec = 16 + skin * 236;
    EXPECT_EQ(b.data[rec] | b.data[rec + 1] << 8, 78) << "class id, skin " << skin;
    EXPECT_EQ(word(rec + 4), static_cast<uint32_t>(skin));
    auto colour = [&](int index) { return word(rec + 8 + 4 * index); };
    for (int k = 0; k < 57; ++k) EXPECT_EQ(colour(k) >> 24, 0xFFu) << "skin " << skin << " colour " << k;
    for (const auto& p : pairs) {
      uint32_t text = colour(p[0] == 9 ? 7 * 6 : p[0] * 6 + p[1]);
      uint32_t fill = colour(p[0] == 9 ? 54 + p[2] : p[0] * 6 + p[2]);
      EXPECT_GE(contrast(text, fill), 4.5)
          << "skin " << skin << " group " << p[0] << " word " << p[1] << " on " << p[2];
    }
  }
}

TEST_F(ResourceRoot, CharacterTablesHoldTheStandardCharacters) {
  Bytes iso = nestedMember("data/resources.zip", "iso/ISO8859.dat");
  ASSERT_TRUE(iso.ok);
  ASSERT_EQ(iso.data.size(), 3072u);
  auto at = [&](int part, int byte) {
    size_t i = ((part - 1) * 96 + byte - 0xA0) * 2;
    return iso.data[i] | iso.data[i + 1] << 8;
  };
  const int cases[][3] = {{1, 0xE9, 0x00E9},  {2, 0xA1, 0x0104},  {3, 0xA5, 0xFFFD},  {5, 0xB0, 0x0410},
                          {6, 0xC7, 0x0627},  {7, 0xA1, 0x2018},  {8, 0xE0, 0x05D0},  {9, 0xF0, 0x011F},
                          {11, 0xDB, 0xFFFD}, {12, 0xB5, 0x00B5}, {13, 0xFF, 0x2019}, {15, 0xA4, 0x20AC},
                          {16, 0xA4, 0x20AC}, {14, 0xFF, 0x00FF}};
  for (const auto& c : cases) EXPECT_EQ(at(c[0], c[1]), c[2]) << "part " << c[0] << " byte " << c[1];
  for (int part = 1; part <= 16; ++part)
    for (int byte = 0xA0; byte <= 0xFF; ++byte) EXPECT_NE(at(part, byte), 0) << part << " " << byte;

  // The receiver's text module loads both tables from the archive and folds case with them.
  charset_useResourceArchive();
  charset_unloadTables();
  ASSERT_EQ(charset_loadTables(), 1);
  EXPECT_EQ(wstr_compareNoCase(u"Ärger über Öl", u"äRGER ÜBER öL"), 0);
  EXPECT_EQ(wstr_compareNoCase(u"čeština", u"ČEŠTINA"), 0);
  const char16_t* up = charset_uppercaseTable();
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up[u'ß'], u'ß');  // no single-unit upper case: itself
  EXPECT_EQ(up[0xFF], 0x178);
  EXPECT_EQ(up[0xD800], 0xD800);
  charset_unloadTables();
  charset_setTableLoader(nullptr);
}

}  // namespace
