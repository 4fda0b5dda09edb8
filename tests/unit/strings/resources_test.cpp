// Texts by string id over a small resource archive: built-in texts, the current language, the English
// fall-back, language changes while texts are held, and what a missing archive or language gives.
#include "gui/theme/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle_bytes.h"
#include "graphics/files/zip.h"
#include "runtime/pool.h"
#include "support/temp_root.h"

namespace {

struct Member {
  std::string name;
  std::vector<uint8_t> bytes;
};

// English has 100 and 127; German lacks 127; French lacks 100. Every bundle carries 981 and 967
// with texts of its own, as the pack does for notices.
const std::vector<Member> kMembers = {
    {"en/StringBundle.dat", bundleBytes(u"100|65|ABC\r\n127|65|Save the changes?\r\n967|65|No signal\r\n"
                                        u"981|65|Cancel notice\r\n")},
    {"ge/StringBundle.dat", bundleBytes(u"100|65|ABCÄ\r\n967|65|Kein Signal\r\n981|65|Abbruch\r\n")},
    {"fr/StringBundle.dat", bundleBytes(u"127|65|Enregistrer les modifications ?\r\n967|65|Pas de signal\r\n")},
};

class Strings : public TempRootTest {
 protected:
  void SetUp() override {
    resShutdown();
    resSetMenuLanguageSource([this] { return index_; });
  }
  void TearDown() override {
    resShutdown();
    resSetMenuLanguageSource(nullptr);
  }
  // Writes data/resources.zip: nested (one member that is the archive of the bundles) or flat.
  void writePack(const std::vector<Member>& members, bool nested = true) {
    std::vector<ZipWriteMember> m;
    for (const Member& b : members) m.push_back({b.name.c_str(), b.bytes.data(), int32_t(b.bytes.size()), 0});
    int32_t size = 0;
    uint8_t* inner = zip_buildArchive(m.data(), int32_t(m.size()), &size);
    ASSERT_NE(inner, nullptr);
    ZipWriteMember outer{"resources.zip", inner, size, 0};
    std::filesystem::create_directories(root() / "data");
    if (nested)
      ASSERT_EQ(zip_writeArchive("data/resources.zip", &outer, 1), 1);
    else
      ASSERT_EQ(zip_writeArchive("data/resources.zip", m.data(), int32_t(m.size())), 1);
    zip_freeData(inner, size);
  }
  // Selects the configured language the way the settings screen does.
  void configure(int32_t index) {
    index_ = index;
    resReset();
    resSelectLanguage(nullptr);
  }
  static std::u16string text(int32_t id) { return resString(id); }
  static std::string current() { return resCurrentBundle() ? resCurrentBundle()->code : "(none)"; }

  int32_t index_ = 0;
};

TEST_F(Strings, BuiltinTextsInEveryLanguage) {
  writePack(kMembers);
  resInit();
  for (int32_t index : {0, 1, 2, 11}) {
    configure(index);
    EXPECT_EQ(text(STR_ESC_CANCEL), u"Esc-Cancel");
    EXPECT_EQ(text(STR_UP_DOWN_SELECT), u"Up/Down-Select");
    EXPECT_EQ(text(STR_ENTER_OPEN_MENU), u"Enter-Open Menu");
    EXPECT_EQ(text(STR_TSID), u"TSID");
    EXPECT_EQ(text(STR_F2_EDIT_ANGLE), u"F2-Edit Angle");
  }
  // The bundles give the same ids the texts that notices show.
  configure(1);
  EXPECT_EQ(std::u16string(resBundleString(967)), u"Kein Signal");
  EXPECT_EQ(std::u16string(resBundleString(981)), u"Abbruch");
}

TEST_F(Strings, CurrentLanguageThenEnglishThenEmpty) {
  writePack(kMembers);
  index_ = 1;
  resInit();
  EXPECT_EQ(current(), "ge");
  struct Case {
    int32_t id;
    std::u16string text;
  };
  const Case cases[] = {
      {STR_TAP_KEY0, u"ABCÄ"},                   // German
      {STR_SAVE_CHANGES, u"Save the changes?"},  // only in English
      {12345, u""},                              // nowhere: empty, not null
      {-1, u""},
  };
  for (const Case& c : cases) {
    ASSERT_NE(resString(c.id), nullptr);
    EXPECT_EQ(text(c.id), c.text) << c.id;
  }
}

TEST_F(Strings, SwitchingLanguages) {
  writePack(kMembers);
  resInit();
  const ResourceBundle* english = resEnglishBundle();
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(resCurrentBundle(), english);

  configure(1);
  EXPECT_EQ(current(), "ge");
  configure(2);
  EXPECT_EQ(current(), "fr");
  EXPECT_EQ(text(STR_SAVE_CHANGES), u"Enregistrer les modifications ?");
  EXPECT_EQ(text(STR_TAP_KEY0), u"ABC");
  // English is made current, not loaded a second time.
  configure(0);
  EXPECT_EQ(resCurrentBundle(), english);
  EXPECT_EQ(text(STR_SAVE_CHANGES), u"Save the changes?");

  // With a current bundle, selecting does nothing until a reset.
  index_ = 1;
  resSelectLanguage(nullptr);
  EXPECT_EQ(resCurrentBundle(), english);
  // An explicit code is taken when a language other than English is configured.
  resReset();
  resSelectLanguage("fr");
  EXPECT_EQ(current(), "fr");
}

TEST_F(Strings, TextsHeldAcrossLanguageChangesStayValid) {
  writePack(kMembers);
  index_ = 1;
  resInit();
  const char16_t* german = resString(STR_TAP_KEY0);
  const char16_t* fallback = resString(STR_SAVE_CHANGES);
  const ResourceBundle* germanBundle = resCurrentBundle();
  configure(2);
  configure(0);
  // Read after the German bundle stopped being current (a freed text would be caught here).
  EXPECT_EQ(std::u16string(german), u"ABCÄ");
  EXPECT_EQ(std::u16string(fallback), u"Save the changes?");
  // Coming back to German takes the same bundle again instead of a second copy.
  configure(1);
  EXPECT_EQ(resCurrentBundle(), germanBundle);
  EXPECT_EQ(resString(STR_TAP_KEY0), german);
}

TEST_F(Strings, ReplacedTextStaysValidForItsHolder) {
  writePack(kMembers);
  resInit();
  ResourceBundle* english = const_cast<ResourceBundle*>(resEnglishBundle());
  ResourceString* s = english->strings.at(STR_TAP_KEY0);
  const char16_t* held = resString(STR_TAP_KEY0);
  ASSERT_EQ(resStringSetText(s, u"XYZ"), 1);
  EXPECT_EQ(text(STR_TAP_KEY0), u"XYZ");
  EXPECT_EQ(std::u16string(held), u"ABC");
  ASSERT_EQ(resStringSetText(s, nullptr), 1);
  EXPECT_EQ(text(STR_TAP_KEY0), u"");
}

TEST_F(Strings, MissingLanguageFallsBackToEnglishAndIsTriedAgain) {
  writePack(kMembers);
  index_ = 4;  // "it" is not in the archive
  resInit();
  EXPECT_EQ(resCurrentBundle(), nullptr);
  EXPECT_EQ(text(STR_TAP_KEY0), u"ABC");
  // An index without a language code behaves the same.
  configure(11);
  EXPECT_EQ(resCurrentBundle(), nullptr);
  EXPECT_EQ(text(STR_SAVE_CHANGES), u"Save the changes?");

  std::vector<Member> more = kMembers;
  more.push_back({"it/StringBundle.dat", bundleBytes(u"100|65|ABCÀ\r\n")});
  writePack(more);
  index_ = 4;
  resSelectLanguage(nullptr);
  EXPECT_EQ(current(), "it");
  EXPECT_EQ(text(STR_TAP_KEY0), u"ABCÀ");
}

TEST_F(Strings, NoArchiveGivesEmptyTexts) {
  resInit();
  EXPECT_EQ(resEnglishBundle(), nullptr);
  ASSERT_NE(resString(STR_TAP_KEY0), nullptr);
  EXPECT_EQ(text(STR_TAP_KEY0), u"");
  EXPECT_EQ(text(STR_ESC_CANCEL), u"Esc-Cancel");
}

TEST_F(Strings, FlatArchiveIsReadToo) {
  writePack(kMembers, false);
  index_ = 1;
  resInit();
  EXPECT_EQ(text(STR_TAP_KEY0), u"ABCÄ");
}

TEST_F(Strings, ShutdownReturnsEveryBlock) {
  writePack(kMembers);
  PoolStats codes = pool_stats(POOL_FTA_APPLICATION_ARRAY), texts = pool_stats(POOL_FTA_APPLICATION_RESOURCES);
  PoolStats objects = pool_stats(POOL_FTA_APPLICATION_OBJECT);
  resInit();
  configure(1);
  configure(2);
  resStringSetText(const_cast<ResourceBundle*>(resEnglishBundle())->strings.at(STR_TAP_KEY0), u"XYZ");
  EXPECT_GT(pool_stats(POOL_FTA_APPLICATION_RESOURCES).bytesInUse, texts.bytesInUse);
  resShutdown();
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse, codes.bytesInUse);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_RESOURCES).bytesInUse, texts.bytesInUse);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse, objects.bytesInUse);
}

TEST(LanguageCodes, ByMenuLanguageIndex) {
  const char* const codes[] = {"en", "ge", "fr", "es", "it", "pt", "tk", "ar", "sv", "cs", "sk"};
  for (int32_t i = 0; i < kMenuLanguageCount; ++i) EXPECT_STREQ(resLanguageCode(i), codes[i]);
  EXPECT_STREQ(resLanguageCode(11), "");
  EXPECT_STREQ(resLanguageCode(-1), "");
}

}  // namespace
