// The theme: colour arithmetic, image paths, loading the built pack once, skin choice and the
// fall-backs when skins, images or colour records are missing.
#include "gui/theme/theme.h"

#include <filesystem>

#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "gui/theme/theme_colour.h"
#include "runtime/pool.h"
#include "unit/looks/looks_fixture.h"

namespace {

TEST(ThemeColours, ShadesAndBlend) {
  struct Case {
    uint32_t in, darker, lighter;
  };
  // Each channel moves by 0x40, clamped to 0 and 0xFF, and alpha is kept: 0xC0 lightens to 0xFF
  // and 0x20 darkens to 0x00.
  for (const Case& c : {Case{0xFF20C0FF, 0xFF0080BF, 0xFF60FFFF}, Case{0x80000000, 0x80000000, 0x80404040},
                        Case{0x00FFFFFF, 0x00BFBFBF, 0x00FFFFFF}}) {
    EXPECT_EQ(shadeDarker(c.in), c.darker) << std::hex << c.in;
    EXPECT_EQ(shadeLighter(c.in), c.lighter) << std::hex << c.in;
  }
  // Each channel is averaged: (0xFF + 0x00) / 2 gives 0x7F for red and blue, and the alpha is
  // 0xFF.
  EXPECT_EQ(blend(0xFF0000FF, 0x00FF0000), 0xFF7F007Fu);
  EXPECT_EQ(blend(0x12030507, 0xFF040608), 0x12030507u);  // rounded down, alpha of the first
  EXPECT_DOUBLE_EQ(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0);
  // Alpha plays no part, since equal RGB values with different alpha give a ratio of 1.
  EXPECT_DOUBLE_EQ(contrastRatio(0xFF777777, 0x00777777), 1.0);
  EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);  // the usual AA boundary grey
}

TEST(ThemePaths, SkinFolderSetAndPiece) {
  struct Case {
    std::string path, expected;
  };
  // Skins 3, 5 and 8 get Skin<n> folders, while -1 and 12 use Default/. A kind, piece or id
  // outside the tables gives an empty path.
  const Case cases[] = {
      {themeFramePath(0, kAppBorder, kPieceTL), "Default/AppBorder/AppBorderTL.png"},
      {themeFramePath(3, kBigBorder, kPieceBR), "Skin3/BigBorder/BigBorderBR.png"},
      {themeFramePath(-1, kSmallBorder, kPieceT), "Default/SmallBorder/SmallBorderT.png"},  // no skin yet
      {themeFramePath(12, kPopUpBorder, kPieceL), "Default/PopUpBorder/PopUpBorderL.png"},
      {themeFramePath(0, 4, kPieceL), ""},
      {themeFramePath(0, kAppBorder, 8), ""},
      {themePromptFramePath(0, 1, kPieceB), "Default/PromptBorder/PromptBorderGreen_B.png"},
      {themePromptFramePath(0, 3, kPieceB), ""},
      {themeBarPath(8, 0), "Skin8/PBar/PBarBorderL.png"},
      {themeBarPath(0, 5), "Default/PBar/PBarR.png"},
      {themeDigitPath(0, 10), "Default/DigitBar/Channel_right.png"},
      {themeDigitPath(0, 12), ""},
      {themeIconPath(0, 1), "Default/Icons/DELETED.png"},
      {themeIconPath(0, 43), "Default/Icons/edition_logo.png"},
      {themeIconPath(0, 50), "Default/Icons/menu_cas_small.png"},
      {themeIconPath(0, 51), "Default/InfoIcons/Info_FTA.png"},
      {themeIconPath(0, 65), "Default/InfoIcons/Info_MHP.png"},
      {themeIconPath(0, 66), "Default/ButtonIcons/Button_UP.png"},
      {themeIconPath(0, 105), "Default/ButtonIcons/Button_SUBSTRACT.png"},
      {themeIconPath(0, 115), "Default/ButtonIcons/Button_Extra_On.png"},
      {themeIconPath(0, 127), "Default/ButtonIcons/Button_White_Thumb_UpDown.png"},
      {themeIconPath(0, 128), "Default/PVRIcons/Recording.png"},
      {themeIconPath(0, 156), "Default/HDDIcons/icon_png.png"},
      {themeIconPath(0, 157), "Default/TVIcons/Subt_on.png"},
      {themeIconPath(5, 166), "Skin5/IPIcons/IPForward.png"},
      {themeIconPath(0, 0), ""},
      {themeIconPath(0, 167), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path, c.expected);
}

class Theme : public LooksTest {};

TEST_F(Theme, BuiltPackLoadsEveryImageWithTheFonts) {
  // Uses the build's real pack, so every slot below must be filled.
  ThemeManager* t = themeStart(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(themeSkin(), 0);
  for (int32_t kind = 0; kind < kFrameKinds; kind++)
    for (Image* piece : t->frames[kind].pieces) EXPECT_NE(piece, nullptr) << "frame " << kind;
  for (int32_t kind = 0; kind < kPromptKinds; kind++)
    for (Image* piece : t->promptFrames[kind].pieces) EXPECT_NE(piece, nullptr) << "prompt " << kind;
  for (int32_t p = 0; p < kBarPieces; p++) EXPECT_NE(themeBarPieces()[p], nullptr) << "bar " << p;
  for (int32_t d = 0; d < kDigitImages; d++) EXPECT_NE(themeDigitImages()[d], nullptr) << "digit " << d;
  for (int32_t id = kFirstIcon; id <= kLastIcon; id++) EXPECT_NE(themeIcon(id), nullptr) << "icon " << id;
  // Ids 0 and 167 have no path, so their slots stay null.
  EXPECT_EQ(themeIcon(0), nullptr);
  EXPECT_EQ(themeIcon(167), nullptr);

  // The requested sizes are listed in font-index order, and themeFontClass maps each font back to
  // its index.
  const int32_t sizes[] = {36, 24, 18};
  for (int32_t i = 0; i < kThemeFonts; i++) {
    ASSERT_NE(themeFont(i), nullptr);
    EXPECT_EQ(themeFont(i)->requestedSize, sizes[i]);
    EXPECT_EQ(themeFontClass(themeFont(i)), i);
  }
  // An index that is too high or negative gives the normal font, and a null font counts as normal.
  EXPECT_EQ(themeFont(7), themeFont(kFontNormal));
  EXPECT_EQ(themeFont(-1), themeFont(kFontNormal));
  EXPECT_EQ(themeFontClass(nullptr), kFontNormal);

  uint32_t record[kThemeColours];
  // Word w of group g is entry g × kColoursPerGroup + w of the record loaded for skin 0.
  ASSERT_TRUE(themeColorLoad(0, record));
  for (int32_t g = 0; g < kColourGroups; g++)
    for (int32_t w = 0; w < kColoursPerGroup; w++) EXPECT_EQ(themeColour(g, w), record[g * kColoursPerGroup + w]);
  // Prompt colour 2 is the last entry of the record.
  EXPECT_EQ(themePromptColour(2), record[kThemeColours - 1]);
  EXPECT_EQ(themeColours(9), nullptr);
  // An out-of-range word gives opaque black, as does prompt fallback 3, while fallbacks 0 to 2 are
  // fixed colours.
  EXPECT_EQ(themeColour(0, 6), 0xFF000000u);
  EXPECT_EQ(themePromptFallback(0), 0xFFA0200Fu);
  EXPECT_EQ(themePromptFallback(1), 0xFF20A00Fu);
  EXPECT_EQ(themePromptFallback(2), 0xFF0F20A0u);
  EXPECT_EQ(themePromptFallback(3), 0xFF000000u);
  EXPECT_EQ(themeFrame(4), nullptr);
  EXPECT_EQ(themePromptFrame(-1), nullptr);
}

TEST_F(Theme, ShutdownGivesBackEveryBlock) {
  themeFont(kFontNormal);  // fonts opened before, so only the theme's own blocks are counted
  themeShutdown();
  // The pool total after a full start and shutdown must equal this exactly, so any block the theme
  // keeps shows up as a difference.
  const int64_t before = pool_totals().bytesInUse;
  themeStart(0);
  EXPECT_GT(pool_totals().bytesInUse, before);
  themeShutdown();
  EXPECT_EQ(pool_totals().bytesInUse, before);
}

TEST_F(Theme, StartClearsTheOsdToTheKey) {
  // The plane is filled with a non-key colour, so the first and last of the 720 × 576 pixels show
  // start's own clearing.
  std::fill_n(fb_osdPlane()->pixels, 720 * 576, 0xFF112233);
  themeStart(0);
  EXPECT_EQ(fb_osdPlane()->pixels[0], kColourKey);
  EXPECT_EQ(fb_osdPlane()->pixels[720 * 576 - 1], kColourKey);
}

// Skin 3 with frames of its own: icons it lacks come from the default skin, its frames are its own,
// and its colours are those of its record.
TEST_F(Theme, IconsFallBackToTheDefaultSkinFramesDoNot) {
  PackRoot root;
  TestPack graphics, resources;
  graphics.addFrames("Default/", 0xFF0000FF);
  graphics.addFrames("Skin3/", 0xFF00FF00);
  graphics.addImage("Default/Icons/Lens.png", 5, 4, 0xFFFF0000);
  graphics.addImage("Skin3/Icons/Check.png", 3, 3, 0xFFFFFF00);
  graphics.addImage("Default/Icons/Check.png", 9, 9, 0xFF00FFFF);
  graphics.addImage("Default/DigitBar/Channel_7.png", 6, 8, 0xFF00FFFF);
  graphics.write(root, kGraphicsArchive);
  resources.addColours({{0, uniformColours(0xFF000001)}, {3, uniformColours(0xFF000003)}});
  resources.write(root, "data/resources.zip");

  // Skin 3 has every frame piece, so it is kept.
  themeStart(3);
  EXPECT_EQ(themeSkin(), 3);
  ASSERT_NE(themeIcon(14), nullptr);  // Lens: only under Default/
  EXPECT_EQ(themeIcon(14)->width, 5);
  ASSERT_NE(themeIcon(10), nullptr);  // Check: the skin's own
  // The default Check is 9 wide, so a width of 3 shows the skin's own copy is used first.
  EXPECT_EQ(themeIcon(10)->width, 3);
  ASSERT_NE(themeDigitImages()[7], nullptr);
  // Icon 1 has no file in either folder, so its slot stays null.
  EXPECT_EQ(themeIcon(1), nullptr);
  EXPECT_EQ(themeFrame(kAppBorder)->pieces[kPieceTL]->surface->pixels[0], 0xFF00FF00u);
  // Record 3's colours are used, not record 0's.
  EXPECT_EQ(themeColour(4, 2), 0xFF000003u);
}

struct SkinCase {
  const char* name;
  int32_t configured;
  bool skin3Frames;  // Skin3/ has every frame piece
  bool colourTable;  // resources.zip holds skin/Colors
  int32_t expectedSkin;
  uint32_t expectedColour;  // of every word
};

class SkinChoice : public LooksTest, public ::testing::WithParamInterface<SkinCase> {};

// A configured skin that cannot be used falls back to skin 0, and colours that cannot be read to
// the compiled table: the screen is never drawn in the transparent key.
TEST_P(SkinChoice, FallsBackToTheDefaultSkinAndColours) {
  const SkinCase& c = GetParam();
  PackRoot root;
  TestPack graphics, resources;
  graphics.addFrames("Default/", 0xFF0000FF);
  if (c.skin3Frames) {
    graphics.addFrames("Skin3/", 0xFF00FF00);
  } else {  // all but one piece
    // A single corner piece leaves Skin3 incomplete, so skin 3 cannot be selected.
    graphics.addImage("Skin3/AppBorder/AppBorderTL.png", 2, 2, 0xFF00FF00);
  }
  graphics.write(root, kGraphicsArchive);
  if (c.colourTable) {
    resources.addColours({{0, uniformColours(0xFF000010)}, {3, uniformColours(0xFF000013)}});
    resources.write(root, "data/resources.zip");
  }
  ThemeManager* t = themeStart(c.configured);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(themeSkin(), c.expectedSkin);
  EXPECT_TRUE(t->selectable[0]);
  EXPECT_EQ(t->selectable[3], c.skin3Frames);
  // An expected colour of 0 marks the case without a colour table, where every entry must equal
  // the compiled table.
  if (c.expectedColour) {
    EXPECT_EQ(themeColour(2, 1), c.expectedColour);
  } else {
    for (int32_t i = 0; i < kThemeColours; i++) EXPECT_EQ(t->colours[i], kDefaultThemeColours[i]) << i;
  }
  ASSERT_NE(themeFrame(kAppBorder)->pieces[kPieceTL], nullptr);
  // The top-left frame pixel shows whose frames loaded: 0xFF00FF00 for Skin3, 0xFF0000FF for
  // Default.
  EXPECT_EQ(themeFrame(kAppBorder)->pieces[kPieceTL]->surface->pixels[0],
            c.expectedSkin == 3 ? 0xFF00FF00u : 0xFF0000FFu);
}

// -1, 9 and 255 are out of range and fall back to skin 0. Skin 5 has no frames of its own here, so
// it falls back to 0 as well; without a table, skin 3 keeps the compiled colours.
INSTANTIATE_TEST_SUITE_P(Cases, SkinChoice,
                         ::testing::Values(SkinCase{"Complete", 3, true, true, 3, 0xFF000013},
                                           SkinCase{"MissingFramePiece", 3, false, true, 0, 0xFF000010},
                                           SkinCase{"Negative", -1, true, true, 0, 0xFF000010},
                                           SkinCase{"NineOrMore", 9, true, true, 0, 0xFF000010},
                                           SkinCase{"Huge", 255, true, true, 0, 0xFF000010},
                                           SkinCase{"NoColourTable", 3, true, false, 3, 0},
                                           SkinCase{"NoRecordForSkin", 5, true, true, 0, 0xFF000010}),
                         [](const auto& info) { return std::string(info.param.name); });

// Skin 3 has frames and is kept; with only record 0 in the table, its colours stay the compiled
// ones rather than record 0's.
TEST_F(Theme, NoRecordForTheSkinKeepsTheCompiledColours) {
  PackRoot root;
  TestPack graphics, resources;
  graphics.addFrames("Default/", 0xFF0000FF);
  graphics.addFrames("Skin3/", 0xFF00FF00);
  graphics.write(root, kGraphicsArchive);
  resources.addColours({{0, uniformColours(0xFF000010)}});
  resources.write(root, "data/resources.zip");
  ThemeManager* t = themeStart(3);
  EXPECT_EQ(themeSkin(), 3);
  for (int32_t i = 0; i < kThemeColours; i++) EXPECT_EQ(t->colours[i], kDefaultThemeColours[i]) << i;
}

// A record cut short at the end of the table ends it; the whole records before it count.
TEST_F(Theme, ShortLastColourRecordIsLeftOut) {
  PackRoot root;
  // Laid out as addColours does: 16 zero bytes, then per record two 16-bit words, a 32-bit id and
  // the colours, all low byte first.
  std::vector<uint8_t> bytes(16, 0);
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; i++) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  for (uint32_t id : {0u, 1u}) {
    put(78, 2), put(236, 2), put(id, 4);
    // Record 0 holds 0xFF000010 everywhere and record 1 holds 0xFF000011.
    for (int i = 0; i < kThemeColours; i++) put(0xFF000010 + id, 4);
  }
  // 100 bytes are 25 colours of 4 bytes each, all cut from the end of record 1.
  bytes.resize(bytes.size() - 100);  // record 1 loses its last 25 colours
  TestPack resources;
  resources.add("skin/Colors.dat", bytes);
  resources.write(root, "data/resources.zip");
  uint32_t table[kThemeColours] = {};
  EXPECT_TRUE(themeColorLoad(0, table));
  // Entry 56 is loaded from record 0.
  EXPECT_EQ(table[56], 0xFF000010u);
  EXPECT_FALSE(themeColorLoad(1, table));
  // A failed load leaves the table as it was.
  EXPECT_EQ(table[56], 0xFF000010u);
}

// The skin of a running system stays the first one; asking for another reloads that skin's colours.
TEST_F(Theme, SetSkinKeepsTheFirstSkin) {
  PackRoot root;
  TestPack graphics, resources;
  graphics.addFrames("Default/", 0xFF0000FF);
  graphics.addFrames("Skin1/", 0xFF00FF00);
  graphics.write(root, kGraphicsArchive);
  resources.addColours({{0, uniformColours(0xFF000010)}, {1, uniformColours(0xFF000011)}});
  resources.write(root, "data/resources.zip");
  themeStart(0);
  EXPECT_EQ(themeSetSkin(0), 0);   // the current one
  EXPECT_EQ(themeSetSkin(-1), 0);  // out of range
  EXPECT_EQ(themeSetSkin(9), 0);
  EXPECT_EQ(themeSetSkin(2), 0);  // no frames of its own
  // Only skin 1, which has frames and a record, is accepted, and it returns 1.
  EXPECT_EQ(themeSetSkin(1), 1);
  // Even after skin 1 is accepted, the skin in use and word 0 of group 0 stay those of skin 0.
  EXPECT_EQ(themeSkin(), 0);
  EXPECT_EQ(themeColour(0, 0), 0xFF000010u);
}

// Everything is loaded once: a missing image stays missing and present ones stay, whatever happens
// to the archive afterwards; nothing is read again on request.
TEST_F(Theme, ImagesAreLoadedOnceAtStart) {
  PackRoot root;
  TestPack first, second;
  first.addFrames("Default/", 0xFF0000FF);
  first.write(root, kGraphicsArchive);
  themeStart(0);
  // Lens is not in the first pack, so icon 14 stays empty.
  EXPECT_EQ(themeIcon(14), nullptr);
  Image* tl = themeFrame(kAppBorder)->pieces[kPieceTL];
  ASSERT_NE(tl, nullptr);

  second.addImage("Default/Icons/Lens.png", 5, 4, 0xFFFF0000);
  // The archive on disk now holds Lens, but the theme is not restarted, so icon 14 stays empty.
  second.write(root, kGraphicsArchive);
  EXPECT_EQ(themeIcon(14), nullptr);
  // Removing the archive leaves the loaded frame image pointer unchanged.
  std::filesystem::remove(root.host(kGraphicsArchive));
  EXPECT_EQ(themeFrame(kAppBorder)->pieces[kPieceTL], tl);
}

TEST_F(Theme, WithoutArchivesEverySlotIsEmpty) {
  PackRoot root;
  std::filesystem::create_directories(root.root() / "data");
  // The graphics file holds plain text that cannot be read as an archive, and no resources archive
  // is written.
  root.write(kGraphicsArchive, "not a zip archive");
  ThemeManager* t = themeStart(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(themeSkin(), 0);
  for (int32_t id = kFirstIcon; id <= kLastIcon; id++) EXPECT_EQ(themeIcon(id), nullptr);
  for (Image* piece : t->frames[kBigBorder].pieces) EXPECT_EQ(piece, nullptr);
  EXPECT_EQ(themeBarPieces()[0], nullptr);
  // The colours fall back to the compiled table, and the fonts still load from the copied font
  // archive.
  for (int32_t i = 0; i < kThemeColours; i++) EXPECT_EQ(t->colours[i], kDefaultThemeColours[i]) << i;
  EXPECT_NE(themeFont(kFontSmall), nullptr);
}

}  // namespace
