// The installation backup: saving and loading back through the store's checked restore, a damaged
// or missing archive that changes no file, and the backup screens driving both.
#include "app/install/backup_archive.h"
#include "app/install/installation_backup.h"
#include "app/install/load_configuration_dialog.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "host/root.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "support/built_root.h"
#include "unit/install/install_fixture.h"

namespace {

class Backup : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
  }
  // Every record file of the root, by name.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(root->root() / "data"))
      if (entry.path().extension() == ".dat") all[entry.path().filename()] = TempRoot::readHost(entry.path());
    return all;
  }
  // Removes satellite 2 with its transponder and channel, and the cable transport.
  void change() {
    ASSERT_TRUE(satelliteRemove(Records<Satellite>::get(2).get()));
    ASSERT_TRUE(transportRemove(Records<Transport>::get(30).get()));
    ASSERT_TRUE(Records<Satellite>::save());
    ASSERT_TRUE(Records<Transport>::save());
    ASSERT_TRUE(channelSave(0));
  }
};

TEST_F(Backup, SaveAndLoadRoundTrip) {
  const std::map<std::string, std::string> before = files();
  ASSERT_EQ(backupSave(), 1);
  change();
  EXPECT_NE(files(), before);
  ASSERT_EQ(backupLoad(kBackupPath), 1);
  const std::map<std::string, std::string> after = files();
  for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name;
  EXPECT_EQ(satelliteNames(), (std::vector<std::string>{"Astra 19.2E", "Hotbird 13E"}));
  EXPECT_EQ(transportIds(), (std::vector<uint32_t>{10, 11, 20, 30, 40}));
  EXPECT_EQ(channelIds(), (std::vector<uint32_t>{100, 101, 200, 300}));
}

// A load that cannot be done leaves every record file as it was.
TEST_F(Backup, ADamagedOrMissingArchiveChangesNothing) {
  ASSERT_EQ(backupSave(), 1);
  const std::string archive = root->read(kBackupPath);
  change();
  const std::map<std::string, std::string> changed = files();
  struct Case {
    const char* name;
    std::string bytes;  // empty: no archive
  } cases[] = {
      {"missing", ""},
      {"cut short", archive.substr(0, archive.size() / 2)},
      {"a member's bytes flipped",
       [&] {
         std::string b = archive;
         for (size_t i = 60; i < 90 && i < b.size(); i++) b[i] = char(b[i] ^ 0x5A);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root->host(kBackupPath));
    if (!c.bytes.empty()) root->write(kBackupPath, c.bytes);
    EXPECT_EQ(backupLoad(kBackupPath), 0);
    EXPECT_EQ(files(), changed);
  }
}

// The screens: OK on "Save a backup" saves and tells so; "Load a backup" lists the saved backup and
// loads it after the question.
TEST_F(Backup, ScreensSaveAndLoad) {
  ASSERT_TRUE(installationBackupOpen());
  EXPECT_EQ(LoadConfigurationDialog::kClassId, 122);
  keys({'2'});  // nothing saved yet, no default database: nothing to load
  EXPECT_EQ(top(), "MessagePrompt");
  keys({kKeyOk});
  keys({'1'});
  EXPECT_EQ(top(), "MessagePrompt");
  EXPECT_TRUE(root->exists(kBackupPath));
  keys({kKeyOk});
  change();
  keys({'2'});
  ASSERT_EQ(top(), "LoadConfigurationDialog");
  auto* d = static_cast<LoadConfigurationDialog*>(desktopTopWindow(desktop));
  EXPECT_EQ(d->provider->entries->size(), 1u);
  keys({kKeyOk});
  ASSERT_EQ(top(), "Prompt");
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");
  keys({kKeyOk});
  EXPECT_EQ(top(), "InstallationBackup");
  EXPECT_EQ(satelliteNames(), (std::vector<std::string>{"Astra 19.2E", "Hotbird 13E"}));
  keys({kKeyExit});
  cycles(2);
  EXPECT_EQ(top(), "");
}

// The receiver follows a loaded backup at once: its texts are those of the restored menu language.
TEST_F(Backup, LoadBringsBackTheMenuLanguage) {
  // The German bundle is read once from the built root; it is kept when English comes back.
  host_setRoot(builtRoot());
  resSetMenuLanguageSource([] { return 1; });
  resReset();
  resSelectLanguage("ge");
  host_setRoot(root->root().string());
  // The texts follow the configured menu language, as at start-up.
  resSetMenuLanguageSource([] {
    RecordRef<Configuration> c = configGet();
    return c ? int32_t(c->menuLanguage) : 0;
  });
  auto setLanguage = [](int32_t index) {
    Configuration* c = configCopy();
    ASSERT_TRUE(c);
    c->menuLanguage = index;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
    resReset();
    resSelectLanguage(menuLanguageCodeOf(index));
  };
  setLanguage(1);
  const std::u16string german = resString(STR_INST_HELP_CLOSE);
  ASSERT_EQ(backupSave(), 1);
  setLanguage(0);
  const std::u16string english = resString(STR_INST_HELP_CLOSE);
  ASSERT_NE(german, english);
  ASSERT_EQ(backupLoad(kBackupPath), 1);
  EXPECT_EQ(configGet()->menuLanguage, 1);
  EXPECT_EQ(resString(STR_INST_HELP_CLOSE), german);
  setLanguage(0);
  resSetMenuLanguageSource(nullptr);
}

}  // namespace
