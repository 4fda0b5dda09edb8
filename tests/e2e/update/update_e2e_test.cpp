// The software-update screens in the headless receiver over the build's channels and streams: a
// package of the user database, written to the USB store's download file with the encoder, is
// installed from the screen after the channel list changed, and the list is back byte for byte; a
// damaged package changes nothing; the broadcast check finds the update service of the generated
// update transport, and none on a transport without it; waking with it announced, the start-up check
// asks before the start-up goes on, once for each offer; a module's download header gets its message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "broadcast/scan/update_check.h"
#include "host/root.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/packages/package_files.h"
#include "store/records/repository.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class UpdateJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
  // Runs `fn` over the root's store, as the receiver would see it, and closes it again.
  template <class Fn>
  void inRoot(Fn fn) {
    host_setRoot(root.string());
    fn();
    repositoryCloseAll();
    host_setRoot(".");
  }
  std::string file(const char* receiverPath) const {
    std::ifstream in(root / receiverPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The user-database package of the root's files, as the USB store's download file.
  void writeUserDbPackage(bool damaged) {
    inRoot([&] {
      Package p;
      ASSERT_EQ(userDbPackage(&p), 0);
      int32_t size = 0;
      uint8_t* block = packageEncode(&p, &size);
      packageFreeEntries(&p);
      ASSERT_NE(block, nullptr);
      std::string bytes(reinterpret_cast<char*>(block), size_t(size));
      packageFreeBlock(block, size);
      if (damaged) bytes[bytes.size() / 3] ^= 0x20;
      fs::create_directories(root / "usb");
      std::ofstream(root / "usb/usbupdate_userdb_BACKUP.bin", std::ios::binary) << bytes;
    });
  }
  // Removes every second channel from the list.
  void changeChannelList() {
    inRoot([] {
      List* all = Records<Channel>::list();
      bool odd = false;
      for (ListPos p = firstPos(all); p; p = nextPos(all, p), odd = !odd) {
        ListValue v = nullptr;
        valueAt(all, p, &v);
        if (odd) channelRemove(object_as<Channel>(recordOf(v)));
      }
      clearAndDestroy(all);
      object_delete(all);
      ASSERT_EQ(channelSave(0), 1);
    });
  }
  // The update transport of the configuration becomes the transport at that frequency (MHz).
  void setUpdateTransport(uint32_t frequency) {
    inRoot([&] {
      List* all = Records<Transport>::list();
      uint32_t id = 0;
      for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
        ListValue v = nullptr;
        valueAt(all, p, &v);
        const Transport* t = object_as<Transport>(recordOf(v));
        if (t->frequency == frequency) id = t->serial;
      }
      clearAndDestroy(all);
      object_delete(all);
      ASSERT_NE(id, 0u);
      Configuration* c = configCopy();
      c->update.transportId = id;
      ASSERT_EQ(configStore(c), 1);
      object_delete(c);
    });
  }
  void keepScreens(const std::string& suffix) {
    const char* keep = std::getenv("ORB_KEEP_SCREENS");
    if (!keep) return;
    fs::create_directories(keep);
    for (const auto& entry : fs::directory_iterator(work))
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), fs::path(keep) / (entry.path().stem().string() + suffix + ".png"),
                      fs::copy_options::overwrite_existing);
  }

  void installJourney(uint16_t language, const char* question, const char* installed, const std::string& suffix) {
    saveMenuLanguage(root, language);
    writeUserDbPackage(false);
    const std::string channels = file("data/Channel.dat");
    changeChannelList();
    ASSERT_NE(file("data/Channel.dat"), channels);
    std::string output;
    ASSERT_EQ(run("usb-install.script", &output, 120), 0) << output;
    keepScreens(suffix);
    EXPECT_TRUE(has(read("ota-dialog.json"), R"("class": "OTADialog")")) << read("ota-dialog.json");
    EXPECT_TRUE(has(read("question.json"), question)) << read("question.json");
    EXPECT_TRUE(has(read("installed.json"), installed)) << read("installed.json");
    EXPECT_EQ(file("data/Channel.dat"), channels);
  }
  void broadcastJourney(uint16_t language, const char* offer, const std::string& suffix) {
    saveMenuLanguage(root, language);
    std::string output;
    ASSERT_EQ(run("broadcast.script", &output, 120), 0) << output;
    keepScreens(suffix);
    EXPECT_TRUE(has(read("outcome.json"), offer)) << read("outcome.json");
  }
  void startUpJourney(uint16_t language, const char* question, const std::string& suffix) {
    saveMenuLanguage(root, language);
    std::string output;
    ASSERT_EQ(run("startup-check.script", &output, 180), 0) << output;
    keepScreens(suffix);
    EXPECT_TRUE(has(read("startup-question.json"), question)) << read("startup-question.json");
    inRoot([] {
      const UpdateLocation request = configGet()->update;
      EXPECT_EQ(request.words[0], 0x301u);  // the update stream of the generated update transport
      EXPECT_EQ(request.words[1], kSoftwareSecondVersion + 1);
    });
  }
};

TEST_F(UpdateJourney, UsbPackageInstalledInEnglish) {
  installJourney(0, "A package with channel lists was received. Install it now?", "The package was installed.", "_en");
}

TEST_F(UpdateJourney, UsbPackageInstalledInGerman) {
  installJourney(1, "Ein Paket mit Senderlisten wurde empfangen. Jetzt installieren?", "Das Paket wurde installiert.",
                 "_ge");
}

TEST_F(UpdateJourney, ADamagedPackageChangesNothing) {
  saveMenuLanguage(root, 0);
  writeUserDbPackage(true);
  changeChannelList();
  const std::string channels = file("data/Channel.dat");
  std::string output;
  ASSERT_EQ(run("usb-damaged.script", &output, 120), 0) << output;
  keepScreens("_en");
  EXPECT_TRUE(has(read("refused.json"), "The package is damaged. Nothing was changed.")) << read("refused.json");
  EXPECT_EQ(file("data/Channel.dat"), channels);
}

TEST_F(UpdateJourney, BroadcastUpdateFoundInEnglish) {
  broadcastJourney(0, "A software update is available. Install it now?", "_en");
}

TEST_F(UpdateJourney, BroadcastUpdateFoundInGerman) {
  broadcastJourney(1, "Ein Software-Update ist verfügbar. Jetzt installieren?", "_ge");
}

// A transport whose stream announces no update service.
TEST_F(UpdateJourney, NoUpdateOnAnotherTransport) {
  setUpdateTransport(10744);
  broadcastJourney(0, "No software update is available.", "_none_en");
}

// Waking with the update announced: the start-up check asks first, once per offer, and records the
// update stream's PID and the version offered in the configuration's update request.
TEST_F(UpdateJourney, TheStartUpCheckAsksOnceInEnglish) {
  startUpJourney(0, "A software update is available. Install it now?", "_startup_en");
}

TEST_F(UpdateJourney, TheStartUpCheckAsksOnceInGerman) {
  startUpJourney(1, "Ein Software-Update ist verfügbar. Jetzt installieren?", "_startup_ge");
}

// A module's software-download header: the receiver says it cannot load that software.
TEST_F(UpdateJourney, AModuleHeaderIsAnsweredWithItsMessage) {
  const struct {
    uint16_t language;
    const char* message;
    const char* suffix;
  } cases[] = {{0, "The module offers new software, which this receiver cannot load.", "_module_en"},
               {1, "Das Modul bietet neue Software an, die dieser Receiver nicht laden kann.", "_module_ge"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    saveMenuLanguage(root, c.language);
    std::string output;
    ASSERT_EQ(run("module-header.script", &output, 120), 0) << output;
    keepScreens(c.suffix);
    EXPECT_TRUE(has(read("module-offer.json"), c.message)) << read("module-offer.json");
  }
}

}  // namespace
