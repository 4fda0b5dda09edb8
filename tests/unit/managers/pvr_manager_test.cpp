// The recordings screen over the stores of a receiver root: the entries of a folder with their cells
// and sort orders, the media icons, renaming with save or discard, deleting, a copy to the USB store
// through the copy dialog, the information panel, previews, the list player and adopted media files.
#include "app/managers/pvr_manager.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/managers/copy_manager.h"
#include "app/managers/file_copy_dialog.h"
#include "app/managers/list_player.h"
#include "app/managers/manager_ids.h"
#include "app/managers/pvr_man_provider.h"
#include "app/managers/recording_ops.h"
#include "app/managers/timer_manager.h"
#include "devices/storage/storage.h"
#include "graphics/images/image.h"
#include "gui/windows/pin.h"
#include "gui/windows/window_title.h"
#include "host/root.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "runtime/pool.h"
#include "store/config/config.h"
#include "support/jpeg_encode.h"
#include "unit/install/install_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1'799'500'000;

TEST(MediaIcons, ByKindAndExtension) {
  struct Case {
    int kind;
    const char* path;
    int32_t icon;
  } cases[] = {
      {kMediaVideo, "a.TS", kIconVideo},  {kMediaAudio, "a.mp3", kIconMp3},   {kMediaAudio, "a.AU", kIconAudio},
      {kMediaPicture, "a.cap", kIconCap}, {kMediaPicture, "a.JPG", kIconJpg}, {kMediaPicture, "a.gif", kIconGif},
      {kMediaPicture, "a.PNG", kIconPng}, {kMediaPicture, "a.bmp", kIconBmp}, {kMediaPicture, "a.jpeg", kIconPicture},
  };
  for (const Case& c : cases) EXPECT_EQ(pvrMediaIcon(c.kind, c.path), c.icon) << c.path;
}

class Recordings : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    catalogueClear();
    for (const char* v : {"hdd", "usb"}) storage_setMounted(v, 1);
    for (int store : {kStoreDisk, kStoreUsb}) ASSERT_TRUE(recordingMakeFolders(store));
    fs::create_directories(host("/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/Films"));
    // A video of 3000 bytes ("Zebra", oldest), music of 1000 ("Alpha"), a picture of 2000 ("Moon").
    video = make("00000001.TS", kMediaVideo, u"Zebra", 3000, kNow - 7200);
    make("song.mp3", kMediaAudio, u"Alpha", 1000, kNow - 3600);
    make("moon.jpg", kMediaPicture, u"Moon", 2000, kNow);
  }
  void TearDown() override {
    catalogueClear();
    InstallTest::TearDown();
  }
  fs::path host(const std::string& receiverPath) { return fs::path(host_mapPath(receiverPath)); }
  RecordingRef make(const std::string& name, int kind, const char16_t* title, size_t bytes, int64_t start) {
    const std::string folder = kPvrFolders[kStoreDisk];
    std::ofstream(host(folder + name), std::ios::binary) << std::string(bytes, 'x');
    RecordingRef r = recordingAdopt(folder, name, kind, start);
    EXPECT_TRUE(r);
    r->title = title;
    r->start = uint32_t(start);
    EXPECT_TRUE(recordingWriteMetadata(r));
    return r;
  }
  PVRManagerExt* open() {
    EXPECT_TRUE(pvrManagerOpen());
    return static_cast<PVRManagerExt*>(desktopTopWindow(desktop));
  }
  static std::vector<std::u16string> titles(FolderManTableProvider* p) {
    std::vector<std::u16string> out;
    for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr) {
      const void* v = nullptr;
      p->getValue(pos, 0, kPvrColTitle, &v);
      out.emplace_back(static_cast<const char16_t*>(v));
    }
    return out;
  }
  // A real 40 x 30 picture in the disk's PVR folder, without a metadata record.
  void writeJpeg(const std::string& name) {
    const std::vector<uint8_t> bytes = jpegCompress(
        40, 30, 3, JCS_RGB, 90, [](jpeg_compress_struct&) {},
        [](int y, uint8_t* row) {
          for (int x = 0; x < 40 * 3; x++) row[x] = uint8_t((x + y * 7) & 0xFF);
        });
    std::ofstream(host(kPvrFolders[kStoreDisk] + name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string metBytes(const Recording& r) {
    std::ifstream in(host(recordingMetadataPath(r)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  RecordingRef video;
};

TEST_F(Recordings, EntriesInEachSortOrderWithTheirCells) {
  PVRManagerExt* m = open();
  ASSERT_NE(m, nullptr);
  struct Case {
    int32_t sort;
    std::vector<std::u16string> titles;
  } cases[] = {
      {kPvrSortList, {u"Films", u"Zebra", u"Moon", u"Alpha"}},  // by media path: 00000001.TS, moon, song
      {kPvrSortName, {u"Films", u"Alpha", u"Moon", u"Zebra"}},
      {kPvrSortDate, {u"Films", u"Moon", u"Alpha", u"Zebra"}},  // newest first
      {kPvrSortSize, {u"Films", u"Zebra", u"Moon", u"Alpha"}},  // largest first
  };
  for (const Case& c : cases) {
    pvrProviderSort(m->provider, c.sort);
    EXPECT_EQ(titles(m->provider), c.titles) << c.sort;
  }
  pvrProviderSort(m->provider, kPvrSortList);
  TablePos zebra = providerStep(m->provider, m->provider->first(), 1);
  int32_t n = 0;
  ASSERT_TRUE(m->provider->getNumber(zebra, 0, kPvrColMedia, &n));
  EXPECT_EQ(n, kMediaVideo);
  ASSERT_TRUE(m->provider->getNumber(zebra, 0, kPvrColSize, &n));
  EXPECT_EQ(n, 3000);
  ASSERT_TRUE(m->provider->getNumber(zebra, 0, kPvrColRow, &n));
  EXPECT_EQ(n, 2);
  // OK on the folder enters it; BACK leaves it, and not above the store's folder.
  keys({kKeyOk});
  EXPECT_TRUE(titles(m->provider).empty());
  keys({kKeyBack});
  EXPECT_EQ(titles(m->provider).size(), 4u);
  keys({kKeyBack});
  EXPECT_EQ(titles(m->provider).size(), 4u);
}

// A rename and a lock are written only by the first answer of the save question.
TEST_F(Recordings, RenameAndLockSavedOrDiscarded) {
  for (intptr_t answer : {kKeyExit, kKeyOk}) {
    SCOPED_TRACE(answer);
    const std::string before = metBytes(*video);
    PVRManagerExt* m = open();
    ASSERT_NE(m, nullptr);
    pvrProviderSort(m->provider, kPvrSortList);
    tableSetProvider(m->table, m->provider);
    keys({kKeyDown, kKeyColour2});  // the video
    ASSERT_EQ(top(), "TextInputDialog");
    type("2");
    keys({kKeyOk});
    ASSERT_EQ(top(), "PVRManagerExt");
    ASSERT_EQ(m->table->cursor, 1);  // still on the renamed entry
    keys({kKeyColour3});
    EXPECT_EQ(pvrProviderEntry(m->provider, tableRowPos(m->table, m->table->cursor))->recording->lockFlag, 1u);
    keys({kKeyExit});
    ASSERT_EQ(top(), "Prompt");
    keys({answer});
    cycles(2);
    RecordingRef read = recordingReadMetadata(recordingMetadataPath(*video));
    ASSERT_TRUE(read);
    if (answer == kKeyExit) {
      EXPECT_EQ(metBytes(*video), before);
    } else {
      EXPECT_EQ(read->title, u"2Zebra");  // typed at the caret, which starts at the front
      EXPECT_EQ(read->lockFlag, 1u);
    }
  }
}

// Locked recordings ask for the PIN before they play or go under the recordings lock, and the lock
// toggle asks under the lock option; unanswered, nothing happens.
TEST_F(Recordings, LockedEntriesAndTheLockToggleAskForThePin) {
  video->lockFlag = 1;
  ASSERT_TRUE(recordingWriteMetadata(video));
  struct Case {
    bool lockRecording, lockAsksPin, pinAccepted;
    intptr_t key;
    const char* top;  // the screen in front afterwards
    uint32_t lockAfter;
  } cases[] = {
      {true, false, false, kKeyColour1, "PVRManagerExt", 1},  // delete waits for the PIN
      {true, false, true, kKeyColour1, "Prompt", 1},         {false, false, false, kKeyColour1, "Prompt", 1},
      {true, false, false, kKeyOk, "PVRManagerExt", 1},       // play waits for the PIN
      {false, true, false, kKeyColour3, "PVRManagerExt", 1},  // the toggle waits for the PIN
      {false, true, true, kKeyColour3, "PVRManagerExt", 0},  {false, false, false, kKeyColour3, "PVRManagerExt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lockRecording << c.lockAsksPin << c.pinAccepted << " key " << c.key);
    Configuration* config = configCopy();
    config->lockRecording = c.lockRecording;
    config->lockAsksPin = c.lockAsksPin;
    configStore(config);
    object_delete(config);
    PVRManagerExt* m = open();
    ASSERT_NE(m, nullptr);
    pinSetRequired(c.pinAccepted ? 0 : 1);  // no PIN dialog answers here: unanswered counts as refused
    pvrProviderSort(m->provider, kPvrSortList);
    tableSetProvider(m->table, m->provider);
    keys({kKeyDown, c.key});
    EXPECT_EQ(top(), c.top);
    EXPECT_EQ(pvrProviderEntry(m->provider, tableRowPos(m->table, 1))->recording->lockFlag, c.lockAfter);
    if (top() == "Prompt") keys({kKeyExit});
    keys({kKeyExit});
    if (top() == "Prompt") keys({kKeyExit});
    cycles(2);
    EXPECT_EQ(top(), "");
  }
}

// The copy manager's delete asks the PIN first for a locked recording, or a folder holding one, under
// the recordings lock; a refused (unanswered) PIN asks nothing further.
TEST_F(Recordings, CopyManagerAsksThePinBeforeDeletingALockedEntry) {
  video->lockFlag = 1;
  ASSERT_TRUE(recordingWriteMetadata(video));
  struct Case {
    bool lockRecording, pinAccepted;
    int row;          // in the left pane, folders first: 0 "Films", then the media by list order
    const char* top;  // in front after the red key
  } cases[] = {
      {true, false, 1, "CopyManager"},  // the locked video waits for the PIN
      {true, true, 1, "Prompt"},        // granted: the delete question
      {false, false, 1, "Prompt"},      // the lock off: asked at once
      {true, false, 2, "Prompt"},       // an unlocked entry: asked at once
      {true, false, 0, "Prompt"},       // a folder without locked recordings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lockRecording << c.pinAccepted << " row " << c.row);
    Configuration* config = configCopy();
    config->lockRecording = c.lockRecording;
    configStore(config);
    object_delete(config);
    ASSERT_TRUE(copyManagerOpen());
    auto* m = static_cast<CopyManager*>(desktopTopWindow(desktop));
    ASSERT_EQ(top(), "CopyManager");
    pinSetRequired(c.pinAccepted ? 0 : 1);
    for (int i = 0; i < c.row; i++) keys({kKeyDown});
    const PvrEntry* e = pvrProviderEntry(static_cast<FolderManTableProvider*>(m->panes[0].provider),
                                         tableRowPos(m->panes[0].table, m->panes[0].table->cursor));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->recording && e->recording->lockFlag, c.row == 1);
    keys({kKeyColour1});
    EXPECT_EQ(top(), c.top);
    if (top() == "Prompt") keys({kKeyExit});  // the second answer: nothing deleted
    EXPECT_TRUE(fs::exists(host(video->mediaPath)));
    keys({kKeyExit});
    cycles(2);
    EXPECT_EQ(top(), "");
  }
}

// Deleting takes media, index and metadata together; when one cannot go, all stay.
TEST_F(Recordings, DeleteFromTheScreenIsAllOrNothing) {
  std::ofstream(host(recordingIndexPath(*video)), std::ios::binary) << "index";
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails);
    recordingOpsFailRename(fails ? "ind.ind" : "");
    PVRManagerExt* m = open();
    ASSERT_NE(m, nullptr);
    pvrProviderSort(m->provider, kPvrSortList);
    tableSetProvider(m->table, m->provider);
    keys({kKeyDown, kKeyColour1});
    ASSERT_EQ(top(), "Prompt");
    keys({kKeyOk});
    for (const std::string& p : {video->mediaPath, recordingIndexPath(*video), recordingMetadataPath(*video)})
      EXPECT_EQ(fs::exists(host(p)), fails) << p;
    EXPECT_EQ(titles(m->provider).size(), fails ? 4u : 3u);
    if (fails) keys({kKeyOk});  // the message
    keys({kKeyExit});
    cycles(2);
  }
  recordingOpsFailRename("");
}

// The copy dialog copies on its own task and reports the end; the copy lies on the USB store.
TEST_F(Recordings, CopyDialogCopiesToTheOtherStore) {
  FileCopyRecord r;
  r.source = video;
  r.targetFolder = kPvrFolders[kStoreUsb];
  int32_t result = -1;
  r.done = [](int32_t res, void* user) { *static_cast<int32_t*>(user) = res; };
  r.userData = &result;
  FileCopyDialog* d = fileCopyNew(r);
  ASSERT_NE(d, nullptr);
  desktopShowAndFocus(desktop, d);
  for (int i = 0; i < 3000 && result < 0; i++) {
    cycles(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(result, kCopyDone);
  EXPECT_EQ(top(), "MessagePrompt");
  std::vector<std::string> copies = recordingMetadataFiles(kStoreUsb);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(fs::exists(host(video->mediaPath)));
}

}  // namespace

namespace {

// Every screen of the family gives its memory back once closed (the second round changes nothing).
TEST_F(Recordings, ScreensGiveTheirMemoryBack) {
  struct Case {
    bool (*open)();
    std::initializer_list<intptr_t> keys;
  } cases[] = {
      {timerManagerOpen, {kKeyColour3, kKeyExit, kKeyExit}},
      {pvrManagerOpen, {kKeyDown, kKeyLetterP, kKeyOk, kKeyExit}},
      {pvrManagerOpen, {kKeyDown, kKeyDown, kKeyOk, kKeyExit, kKeyExit}},  // the list player on "lake.jpg"
      {copyManagerOpen, {kKeyColour2, kKeyExit}},
  };
  writeJpeg("lake.jpg");
  for (const Case& c : cases) {
    auto round = [&] {
      ASSERT_TRUE(c.open());
      keys(c.keys);
      cycles(2);
      EXPECT_EQ(top(), "");
    };
    round();
    const int64_t before = pool_totals().bytesInUse;
    round();
    EXPECT_EQ(pool_totals().bytesInUse, before);
  }
}

}  // namespace

namespace {

// The panel shows the date and time only for what the receiver made (video, ".CAP", ".AU"), the
// duration for video and sound, the size for all.
TEST_F(Recordings, InformationPanelByMediaKind) {
  PVRManagerExt* m = open();
  ASSERT_NE(m, nullptr);
  pvrProviderSort(m->provider, kPvrSortList);  // Films, Zebra, Moon, Alpha
  tableSetProvider(m->table, m->provider);
  struct Case {
    std::vector<std::string> starts;  // the beginning of each line
  } cases[] = {
      {{"Zebra", "", "Date: ", "Time: ", "Duration: ", "Size: "}},
      {{"Moon", "", "Size: ", "", "", ""}},
      {{"Alpha", "", "Duration: ", "Size: ", "", ""}},
  };
  for (const Case& c : cases) {
    keys({kKeyDown});
    for (size_t i = 0; i < c.starts.size(); i++) {
      const std::string line = m->info[i]->shownText();
      if (c.starts[i].empty() && i > 1)
        EXPECT_EQ(line, "") << c.starts[0] << " line " << i;
      else
        EXPECT_EQ(line.substr(0, c.starts[i].size()), c.starts[i]) << c.starts[0] << " line " << i << ": " << line;
    }
  }
  keys({kKeyExit});
  cycles(2);
}

// The list player passes over video, shows pictures (one it cannot decode with a message) for their
// time and goes back and forth by key; STOP ends it and tells its owner.
TEST_F(Recordings, ListPlayerStepsThroughPicturesAndMusic) {
  writeJpeg("lake.jpg");
  RecordingRef lake = recordingAdopt(kPvrFolders[kStoreDisk], "lake.jpg", -1, kNow);
  ASSERT_TRUE(lake);
  lake->title = u"Lake";
  std::vector<RecordingRef> all;
  for (const RecordingRef& r : recordingListFolder(kPvrFolders[kStoreDisk])) all.push_back(r);
  all.insert(all.begin() + 1, lake);  // Zebra, Lake, Moon, Alpha
  static int ended = 0;
  ended = 0;
  ListPlayerRecord rec;
  rec.items = all;
  rec.ended = [](uint32_t) { ended++; };
  ListPlayer* p = listPlayerNew(rec);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(top(), "ListPlayer");
  EXPECT_EQ(p->shownText(), "2/4 Lake");
  ASSERT_NE(p->picture, nullptr);
  EXPECT_LE(p->picture->width, 592);
  struct Step {
    std::initializer_list<intptr_t> keys;
    int cycles;
    const char* shown;
  } steps[] = {
      {{kKeyRight}, 0, "3/4 Moon unreadable"},
      {{kKeyLeft}, 0, "2/4 Lake"},
      {{kKeyLeft}, 0, "2/4 Lake"},  // nothing before it but video
      {{kKeyPause}, 60, "2/4 Lake paused"},
      {{kKeyPause}, 50, "3/4 Moon unreadable"},  // five seconds each
      {{kKeyRight}, 0, "4/4 Alpha"},
  };
  for (const Step& s : steps) {
    keys(s.keys);
    cycles(s.cycles);
    EXPECT_EQ(p->shownText(), s.shown);
  }
  keys({kKeyStop});
  cycles(2);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(top(), "");
  EXPECT_FALSE(playerIsPlaying());
  // Nothing to play from the start on: no player.
  rec.items = {video};
  EXPECT_EQ(listPlayerNew(rec), nullptr);
}

// OK on a picture plays the list full screen from it; after nine quiet seconds the entry under the
// cursor previews in the screen's area, and moving the cursor ends the preview. Locked entries do
// not preview under the recordings lock.
TEST_F(Recordings, ListPlayerAndPreviewFromTheScreen) {
  PVRManagerExt* m = open();
  ASSERT_NE(m, nullptr);
  pvrProviderSort(m->provider, kPvrSortList);  // Films, Zebra, Moon, Alpha
  tableSetProvider(m->table, m->provider);
  keys({kKeyDown, kKeyDown, kKeyOk});
  ASSERT_EQ(top(), "ListPlayer");
  EXPECT_NE(m->listPlayer, 0u);
  keys({kKeyExit});
  cycles(2);
  EXPECT_EQ(top(), "PVRManagerExt");
  EXPECT_EQ(m->listPlayer, 0u);
  cycles(95);
  EXPECT_NE(m->previewPlayer, 0u);
  EXPECT_NE(m->shownText().find("preview 1/1 Moon"), std::string::npos) << m->shownText();
  keys({kKeyDown});
  EXPECT_EQ(m->previewPlayer, 0u);
  keys({kKeyUp});
  pvrProviderEntry(m->provider, tableRowPos(m->table, m->table->cursor))->recording->lockFlag = 1;
  Configuration* config = configCopy();
  config->lockRecording = 1;
  configStore(config);
  object_delete(config);
  cycles(95);
  EXPECT_EQ(m->previewPlayer, 0u);
  keys({kKeyPause});  // not even on request
  EXPECT_EQ(m->previewPlayer, 0u);
  keys({kKeyExit});
  if (top() == "Prompt") keys({kKeyExit});
  cycles(2);
  EXPECT_EQ(top(), "");
}

// Music and pictures copied onto a store get a record of their own once and list like the rest; a
// video file without one and a half-copied file are left alone.
TEST_F(Recordings, MediaFromElsewhereIsAdoptedOnce) {
  const std::string folder = kPvrFolders[kStoreDisk];
  for (const char* name : {"holiday.PNG", "clip.TS", "tune.mp3.part"})
    std::ofstream(host(folder + name), std::ios::binary) << "data";
  const size_t records = recordingMetadataFiles(kStoreDisk).size();
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    PVRManagerExt* m = open();
    ASSERT_NE(m, nullptr);
    pvrProviderSort(m->provider, kPvrSortName);
    EXPECT_EQ(titles(m->provider), (std::vector<std::u16string>{u"Films", u"Alpha", u"Moon", u"Zebra", u"holiday"}));
    EXPECT_EQ(recordingMetadataFiles(kStoreDisk).size(), records + 1);
    keys({kKeyExit});
    cycles(2);
  }
}

}  // namespace
