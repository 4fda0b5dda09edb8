// The string bundles of the resource pack that the build puts in the receiver root: every id the code
// names is there, every complete language carries every English text, the code names no id as a
// number, and selecting each language gives its own texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/theme/resources.h"
#include "host/root.h"

namespace {

struct NamedId {
  const char* name;
  int32_t id;
};
// Each entry of ORB_BUNDLE_STRING_IDS becomes an initializer of its stringized name and its id,
// and any further macro arguments are dropped, so failure messages can show the name beside the
// number.
#define ORB_NAMED_ID(name, id, ...) {#name, id},
const NamedId kBundleIds[] = {ORB_BUNDLE_STRING_IDS(ORB_NAMED_ID)};
#undef ORB_NAMED_ID

// Only these codes must carry every English text; the Portuguese row in the last test expects the
// English texts.
const char* const kCompleteLanguages[] = {"en", "ge", "fr", "es", "it"};

class PackStrings : public ::testing::Test {
 protected:
  // The root is set before resInit so the pack is read from the build's receiver root, and
  // resShutdown first drops any state left by an earlier test. The language source reads index_
  // through this, so a test picks a language by changing index_.
  void SetUp() override {
    host_setRoot(ORB_BINARY_DIR "/root");
    resShutdown();
    resSetMenuLanguageSource([this] { return index_; });
    resInit();
    ASSERT_NE(resEnglishBundle(), nullptr) << "data/resources.zip of the receiver root has no English bundle";
  }
  // The source is cleared after shutdown so that no lambda holding this outlives the fixture.
  void TearDown() override {
    resShutdown();
    resSetMenuLanguageSource(nullptr);
    host_setRoot(".");
  }
  int32_t index_ = 0;
};

TEST_F(PackStrings, EnglishHasEveryIdTheCodeNames) {
  for (const NamedId& n : kBundleIds)
    EXPECT_NE(std::u16string(bundleLookup(resEnglishBundle(), n.id)), u"") << n.name << " (" << n.id << ")";
}

TEST_F(PackStrings, CompleteLanguagesCarryEveryEnglishText) {
  for (const char* code : kCompleteLanguages) {
    // Each code's bundle is loaded on its own, apart from the current language, and must be
    // deleted here.
    ResourceBundle* bundle = bundleNew(code);
    ASSERT_NE(bundle, nullptr) << code;
    for (const auto& [id, string] : resEnglishBundle()->strings)
      EXPECT_NE(std::u16string(bundleLookup(bundle, int32_t(id))), u"") << code << " lacks string " << id;
    bundleDelete(bundle);
  }
}

// Whether a line looks a text up with the id written as a number ("resString(214)",
// "bundleLookup(b, 214)") instead of a named id.
bool numericLookup(const std::string& line) {
  for (const char* call : {"resString(", "resBundleString(", "bundleLookup("}) {
    // Searching again from at + 1 finds every call on the line, not just the first.
    for (size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
      size_t arg = at + std::strlen(call);
      // For bundleLookup the id is the second argument, so scanning starts after the first comma;
      // a call with no comma on the same line is not checked.
      if (std::strcmp(call, "bundleLookup(") == 0) {
        size_t comma = line.find(',', arg);
        if (comma == std::string::npos) continue;
        arg = comma + 1;
      }
      while (arg < line.size() && (line[arg] == ' ' || line[arg] == '-')) ++arg;
      if (arg < line.size() && std::isdigit(static_cast<unsigned char>(line[arg]))) return true;
    }
  }
  return false;
}

TEST(StringIdsInCode, NoNumericIds) {
  // These checks show the matcher works before the source tree is scanned, so an empty result
  // cannot come from a matcher that finds nothing.
  ASSERT_TRUE(numericLookup("  label(resString(214));"));
  ASSERT_TRUE(numericLookup("bundleLookup(english, 127)"));
  ASSERT_FALSE(numericLookup("resString(STR_INPUT_HELP)"));
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORB_SOURCE_DIR "/src")) {
    std::string ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (numericLookup(line)) found.push_back(entry.path().string() + ":" + std::to_string(n));
  }
  EXPECT_TRUE(found.empty()) << "name the string id in gui/theme/string_ids.h: " << ::testing::PrintToString(found);
}

TEST_F(PackStrings, EachLanguageGivesItsOwnTexts) {
  struct Row {
    int32_t index;
    std::u16string cancel, save, help, tapTwo;
  };
  const Row rows[] = {
      {0, u"Cancel", u"Save the changes?", u"Select", u"abc2"},
      {1, u"Abbrechen", u"Änderungen speichern?", u"Auswahl", u"abcä2"},
      {2, u"Annuler", u"Enregistrer les modifications ?", u"Choisir", u"abcàç2"},
      {3, u"Cancelar", u"¿Guardar los cambios?", u"Elegir", u"abcá2"},
      {4, u"Annulla", u"Salvare le modifiche?", u"Scegliere", u"abcà2"},
      // Portuguese carries the English texts.
      {5, u"Cancel", u"Save the changes?", u"Select", u"abc2"},
  };
  for (const Row& r : rows) {
    // resSelectLanguage(nullptr) must take the language from index_, which the check against
    // resLanguageCode(r.index) confirms.
    index_ = r.index;
    resReset();
    resSelectLanguage(nullptr);
    ASSERT_NE(resCurrentBundle(), nullptr) << r.index;
    EXPECT_STREQ(resCurrentBundle()->code, resLanguageCode(r.index));
    EXPECT_EQ(std::u16string(resString(STR_PROMPT_CANCEL)), r.cancel) << r.index;
    EXPECT_EQ(std::u16string(resString(STR_SAVE_CHANGES)), r.save) << r.index;
    EXPECT_EQ(std::u16string(resString(STR_INPUT_HELP)), r.help) << r.index;
    EXPECT_EQ(std::u16string(resString(STR_TAP_KEY2_SECOND)), r.tapTwo) << r.index;
    // Every language, Portuguese included, must give the same text for this id.
    EXPECT_EQ(std::u16string(resString(STR_ESC_CANCEL)), u"Esc-Cancel") << r.index;
  }
}

}  // namespace
