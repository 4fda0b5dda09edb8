// The installation menu in the headless receiver, in English and German, over the build's default
// database: the menu of this variant, a transponder's frequency edited and saved, a new satellite
// stored, "Save" running the resource-image builder and "Close" ending the program through the
// normal shutdown (the flash image written back).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "host/root.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Installation : public RemoteTest {
 protected:
  void journey(uint16_t language) {
    addBuiltChannelsAndStreams();
    saveMenuLanguage(root, language);
    const fs::path builder = root / "buildResImg";
    std::ofstream(builder) << "#!/bin/sh\necho image > image.done\n";
    ::chmod(builder.c_str(), 0755);
    fs::create_directories(root / "mhp");
    std::ofstream(root / "mhp/fs_flash").flush();

    std::string output;
    ASSERT_EQ(run("installation.script", &output), 0) << output;

    // The menu of variant 5, in the window's place; the built-in texts are the same in every language.
    const std::string menu = read("menu.json");
    EXPECT_TRUE(has(menu, R"("class": "Installation", )")) << menu;
    EXPECT_TRUE(has(menu, R"("rect": [64, 48, 592, 480], "shown": true, "focus": false, "layer": )")) << menu;
    EXPECT_TRUE(has(menu, R"("text": "Satellite List | Transponder List | Save | Close")")) << menu;
    EXPECT_TRUE(has(menu, R"("class": "Menu", )")) << menu;

    EXPECT_TRUE(has(read("transponder-edited.json"), " | 11000 | ")) << read("transponder-edited.json");
    EXPECT_TRUE(has(read("satellite-added.json"), "\"Nova | 5.0\u00B0")) << read("satellite-added.json");

    EXPECT_TRUE(fs::exists(root / "data/backup.zip"));

    // "Save": the builder ran and said so; "Close": a normal end, the flash image written back.
    EXPECT_TRUE(fs::exists(root / "image.done"));
    EXPECT_TRUE(has(output, "[MESSAGE BOX] Information: Process build image was completed")) << output;
    EXPECT_TRUE(has(output, "(receiver exit code 0)")) << output;
    EXPECT_EQ(fs::file_size(root / "mhp/fs_flash"), 1024u * 1024u);

    // The files hold the edited transponder and the new satellite.
    host_setRoot(root.string());
    bool edited = false, added = false;
    List* transports = Records<Transport>::list();
    for (ListPos p = firstPos(transports); p; p = nextPos(transports, p)) {
      ListValue v = nullptr;
      valueAt(transports, p, &v);
      edited |= object_as<Transport>(recordOf(v))->frequency == 11000;
    }
    clearAndDestroy(transports);
    object_delete(transports);
    List* satellites = Records<Satellite>::list();
    for (ListPos p = firstPos(satellites); p; p = nextPos(satellites, p)) {
      ListValue v = nullptr;
      valueAt(satellites, p, &v);
      const Satellite* s = object_as<Satellite>(recordOf(v));
      added |= s->name == u"Nova" && s->position == 500;
    }
    clearAndDestroy(satellites);
    object_delete(satellites);
    bool singleCable = false, motor = false;
    List* lnbs = Records<LNB>::list();
    for (ListPos p = firstPos(lnbs); p; p = nextPos(lnbs, p)) {
      ListValue v = nullptr;
      valueAt(lnbs, p, &v);
      const LNB* l = object_as<LNB>(recordOf(v));
      singleCable |= l->singleCable == 1 && l->userBandCount == 1 && l->userBands[0] == 1210;
      motor |= l->positioner == 2 && l->positions[0] != 0;
    }
    clearAndDestroy(lnbs);
    object_delete(lnbs);
    RecordRef<Network> network = Records<Network>::findFirst(nullptr);
    const uint32_t streamPort = network ? network->value28 : 0;
    network = {};
    repositoryCloseAll();
    host_setRoot(".");
    EXPECT_TRUE(edited);
    EXPECT_TRUE(added);
    EXPECT_TRUE(singleCable);
    EXPECT_TRUE(motor);
    EXPECT_EQ(streamPort, 1234u);
  }
};

TEST_F(Installation, EditBuildAndLeaveInEnglish) { journey(0); }
TEST_F(Installation, EditBuildAndLeaveInGerman) { journey(1); }

}  // namespace
