// The configured menu language selects the texts of the resource pack that the build puts in the
// receiver root: the configuration is the language source of the bundles, as at start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "config_fixture.h"
#include "gui/theme/resources.h"

namespace {

// Copies the build's resource pack into the temporary root. It installs a language source that
// asks configGet on each call and gives 0 when there is no record, and only then calls resInit.
class ConfiguredLanguage : public ConfigTest {
 protected:
  void SetUp() override {
    std::filesystem::path pack = std::filesystem::path(ORB_BINARY_DIR) / "root/data/resources.zip";
    ASSERT_TRUE(std::filesystem::exists(pack)) << "the build's receiver root has no resource pack";
    std::filesystem::copy_file(pack, root() / "data/resources.zip");
    // Resources are shut down before the source changes, so resInit selects the language through
    // the new source.
    resShutdown();
    resSetMenuLanguageSource([] {
      RecordRef<Configuration> c = configGet();
      return c ? int32_t{c->menuLanguage} : 0;
    });
    resInit();
  }
  // Resources are shut down before the source is dropped, so no lookup reaches configGet after the
  // test.
  void TearDown() override {
    resShutdown();
    resSetMenuLanguageSource(nullptr);
  }
};

TEST_F(ConfiguredLanguage, EachCompleteLanguageGivesItsTexts) {
  struct Row {
    uint16_t index;
    const char* code;
    std::u16string cancel, save, select;
  };
  // English is the last row, so the bundle left current at the end of the loop is the English one
  // checked after it.
  const Row rows[] = {
      {1, "ge", u"Abbrechen", u"Änderungen speichern?", u"Auswahl"},
      {2, "fr", u"Annuler", u"Enregistrer les modifications ?", u"Choisir"},
      {3, "es", u"Cancelar", u"¿Guardar los cambios?", u"Elegir"},
      {4, "it", u"Annulla", u"Salvare le modifiche?", u"Scegliere"},
      {0, "en", u"Cancel", u"Save the changes?", u"Select"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    // The menu-language setting: store the configuration, then select the language again.
    Configuration* c = configCopy();
    c->menuLanguage = r.index;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
    // The language is selected with nullptr, so it comes from the source, that is from the
    // configuration just stored.
    resReset();
    resSelectLanguage(nullptr);
    ASSERT_NE(resCurrentBundle(), nullptr);
    EXPECT_STREQ(resCurrentBundle()->code, r.code);
    EXPECT_STREQ(menuLanguageCode(configGet().get()), r.code);
    EXPECT_EQ(std::u16string(resString(STR_PROMPT_CANCEL)), r.cancel);
    EXPECT_EQ(std::u16string(resString(STR_SAVE_CHANGES)), r.save);
    EXPECT_EQ(std::u16string(resString(STR_INPUT_HELP)), r.select);
    // Esc-Cancel is expected unchanged in every language.
    EXPECT_EQ(std::u16string(resString(STR_ESC_CANCEL)), u"Esc-Cancel");
  }
  EXPECT_EQ(resCurrentBundle(), resEnglishBundle()) << "English is the English bundle itself";
}

TEST_F(ConfiguredLanguage, AConfigurationSavedInGermanStartsInGerman) {
  Configuration* c = configCopy();
  c->menuLanguage = 1;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  // Shutting down and closing the repositories means resInit reads the saved file, as it would on
  // a real start.
  resShutdown();
  repositoryCloseAll();
  resInit();  // the next start
  ASSERT_NE(resCurrentBundle(), nullptr);
  EXPECT_STREQ(resCurrentBundle()->code, "ge");
  EXPECT_EQ(std::u16string(resString(STR_PROMPT_CANCEL)), u"Abbrechen");
}

}  // namespace
