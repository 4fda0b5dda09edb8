// File names, ids, classification and size texts of recordings.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "pvr/recordings/dvr_file.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_folder.h"
#include "pvr/recordings/recording_paths.h"
#include "support/temp_root.h"

namespace {

const std::string kHdd = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/";
const std::string kUsb = "/pqn/kelvo/app/KELVO/FLASH/usb/PVR/";

// Kinds: 0 for transport streams, 1 for audio, 2 for pictures, -1 otherwise; case is ignored.
// "a.TS.mp3" is still kind 0, so the .TS part decides over the final .mp3.
TEST(RecordingNames, ClassificationAndDerivedNames) {
  struct Case {
    const char* name;
    int kind;
  };
  const Case cases[] = {{"film.ts", 0}, {"a.TS.mp3", 0},   {"song.Mp3", 1}, {"x.au", 1},
                        {"p.jpeg", 2},  {"p.JPG", 2},      {"shot.cap", 2}, {"i.gif", 2},
                        {"i.png", 2},   {"notes.txt", -1}, {"no_dot", -1}};
  for (const Case& c : cases) EXPECT_EQ(recordingClassify(c.name), c.kind) << c.name;

  // An id becomes eight uppercase hex digits, with .TS for kind 0, .AU for kind 1 and no extension
  // for kind 7. Only kind 0 gets an index path, which is the stem followed by "ind.ind".
  EXPECT_EQ(recordingMediaPathFor(0xABCDEF, 0, kStoreDisk), kHdd + "00ABCDEF.TS");
  EXPECT_EQ(recordingMediaPathFor(0x12, 1, kStoreUsb), kUsb + "00000012.AU");
  EXPECT_EQ(recordingMediaPathFor(0x12, 7, kStoreUsb), kUsb + "00000012");
  EXPECT_EQ(recordingIndexPathFor(0xABCDEF, 0, kStoreDisk), kHdd + "00ABCDEFind.ind");
  EXPECT_EQ(recordingIndexPathFor(0xABCDEF, 1, kStoreDisk), "");

  // For a file with its own name, the index path is built from the media stem, so Movie.ts gives
  // Movieind.ind. Audio, or a .mpg file, has no index.
  Recording r;
  r.mediaPath = kUsb + "films/Movie.ts";
  EXPECT_EQ(recordingIndexPath(r), kUsb + "films/Movieind.ind");
  EXPECT_EQ(recordingFolder(r), kUsb + "films/");
  EXPECT_EQ(r.store(), kStoreUsb);
  r.mediaKind = kMediaAudio;
  EXPECT_EQ(recordingIndexPath(r), "");
  r.mediaKind = kMediaVideo;
  r.mediaPath = kUsb + "clip.mpg";
  EXPECT_EQ(recordingIndexPath(r), "");
  EXPECT_EQ(recordingStoreOf("/pqn/kelvo/app/KELVO/FLASH/hdd/usb/x"), kStoreDisk);
}

// Units 1, 2 and 3 force KB, MB and GB, for example 150 MiB in GB is 0.146. Unit 7 falls back to
// KB with three decimals. With unit 0 exactly 1 GiB still reads "1024 MB", while 1.5 GiB reads
// "1.500 GB".
TEST(RecordingNames, SizeTexts) {
  const int64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
  struct Case {
    int64_t bytes;
    int unit;
    const char* text;
  };
  const Case cases[] = {
      {gib + gib / 2, 0, "1.500 GB"}, {1000 * mib, 0, "1000 MB"}, {gib, 0, "1024 MB"},
      {5 * kib, 0, "5.000 KB"},       {0, 0, "0.000 KB"},         {150 * mib, 3, "0.146 GB"},
      {55 * mib, 2, "55.00 MB"},      {555 * kib, 1, "555.0 KB"}, {3 * mib, 7, "3072.000 KB"},
  };
  for (const Case& c : cases) EXPECT_EQ(recordingSizeText(c.bytes, c.unit), c.text) << c.bytes << " " << c.unit;
}

class RecordingFiles : public TempRootTest {
 protected:
  // Each test starts and ends with an empty catalogue, and the id steps are seeded with 1.
  void SetUp() override {
    catalogueClear();
    recordingSeedIds(1);
  }
  void TearDown() override { catalogueClear(); }

  // A shared recording with only an id, a media path and a one-letter title.
  RecordingRef make(uint32_t id, const std::string& media) {
    auto r = std::make_shared<Recording>();
    r->id = id;
    r->mediaPath = media;
    r->title = u"t";
    return r;
  }
};

TEST_F(RecordingFiles, IdsOfTheSameSecondDifferAndSkipTakenOnes) {
  // Only the low 24 bits of the time form the id, so 0x5000100 gives 0x100.
  const int64_t now = 0x5000000 + 0x100;  // masks to 0x100
  uint32_t first = recordingNewId(now);
  EXPECT_EQ(first, 0x100u);
  // The same second again: a random step, never the same id.
  std::set<uint32_t> seen{first};
  for (int i = 0; i < 20; ++i) {
    uint32_t id = recordingNewId(now);
    EXPECT_TRUE(seen.insert(id).second);
    EXPECT_LE(id, 0xFFFFFFu);
    catalogueInsert(make(id, ""));
  }
  // A metadata file on the other store and a catalogue entry are both skipped.
  write(kUsb + "METADATA/00000200.MET", std::string(2048, '\0'));
  catalogueInsert(make(0x201, ""));
  EXPECT_EQ(recordingNewId(0x200), 0x202u);
  // Wrapping past the top of the 24 bits never gives 0.
  catalogueInsert(make(0xFFFFFF, ""));
  // Every id after 0xFFFFFF wraps round, and 0 is skipped, giving 1.
  EXPECT_EQ(recordingNewId(0xFFFFFF), 1u);
}

// Metadata is named after the media stem when that name is free. b's stem "movie" is already taken
// by a, so b falls back to its hex id, as does c, which has no media path.
TEST_F(RecordingFiles, MetadataNamesNeverCollide) {
  RecordingRef a = make(0x10, kHdd + "a/movie.ts");
  RecordingRef b = make(0x11, kHdd + "b/movie.ts");
  RecordingRef c = make(0x12, "");
  ASSERT_TRUE(recordingWriteMetadata(a));
  ASSERT_TRUE(recordingWriteMetadata(b));
  ASSERT_TRUE(recordingWriteMetadata(c));
  EXPECT_EQ(recordingMetadataPath(*a), kHdd + "METADATA/movie.MET");
  EXPECT_EQ(recordingMetadataPath(*b), kHdd + "METADATA/00000011.MET");
  EXPECT_EQ(recordingMetadataPath(*c), kHdd + "METADATA/00000012.MET");
  EXPECT_EQ(recordingReadMetadata(kHdd + "METADATA/movie.MET")->mediaPath, a->mediaPath);
  EXPECT_EQ(recordingReadMetadata(kHdd + "METADATA/00000011.MET")->mediaPath, b->mediaPath);
  // Rewriting keeps each on its own name.
  ASSERT_TRUE(recordingWriteMetadata(b));
  EXPECT_EQ(recordingMetadataFiles(kStoreDisk).size(), 3u);
  EXPECT_EQ(catalogueList().size(), 3u);
}

TEST_F(RecordingFiles, AdoptDeleteAndListing) {
  // Paths over 255 bytes are refused rather than cut to another file's name.
  EXPECT_EQ(recordingAdopt(kUsb, std::string(240, 'n') + ".ts", -1, 100), nullptr);
  EXPECT_EQ(recordingAdopt(kUsb, "readme.txt", -1, 100), nullptr);
  RecordingRef song = recordingAdopt(kUsb + "music/", "Song.MP3", -1, 100);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->mediaKind, kMediaAudio);
  EXPECT_EQ(song->kind, kRecInstant);
  EXPECT_EQ(song->title, u"Song");
  EXPECT_EQ(recordingIndexPath(*song), "");

  write(kUsb + "music/Song.MP3", "ID3");
  write(kUsb + "music/Clip.ts", std::string(188, 'G'));
  write(kUsb + "music/Clipind.ind", "x");
  RecordingRef clip = recordingAdopt(kUsb + "music/", "Clip.ts", -1, 101);
  ASSERT_TRUE(recordingWriteMetadata(song));
  ASSERT_TRUE(recordingWriteMetadata(clip));
  ASSERT_TRUE(recordingWriteMetadata(make(0x99, kUsb + "music/deeper/x.TS")));  // in a subfolder
  catalogueClear();
  // Only files directly in the folder are listed, so x.TS in deeper/ is left out; the listed files
  // come out in name order. A 188-byte Clip.ts reads 188/1024 = 0.184 KB.
  std::vector<RecordingRef> listed = recordingListFolder(kUsb + "music/");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->mediaPath, kUsb + "music/Clip.ts");
  EXPECT_EQ(listed[1]->mediaPath, kUsb + "music/Song.MP3");
  EXPECT_EQ(recordingSizeText(*listed[0], 0), "0.184 KB");

  // Delete removes media, derived index and metadata, but never a file still open.
  ASSERT_GE(dvrFileOpen((kUsb + "music/Song.MP3").c_str(), 16), 0);
  EXPECT_TRUE(recordingDelete(*clip));
  EXPECT_TRUE(recordingDelete(*song));
  EXPECT_FALSE(exists(kUsb + "music/Clip.ts"));
  EXPECT_FALSE(exists(kUsb + "music/Clipind.ind"));
  EXPECT_FALSE(exists(kUsb + "METADATA/Clip.MET"));
  EXPECT_TRUE(exists(kUsb + "music/Song.MP3"));
  EXPECT_EQ(catalogueFind(song->id), nullptr);
  EXPECT_TRUE(dvrFileClose((kUsb + "music/Song.MP3").c_str()));
  EXPECT_FALSE(dvrFileIsOpen((kUsb + "music/Song.MP3").c_str()));
}

// Four tasks each insert ids t*1000+i for i below 200, all distinct, so the catalogue holds 800.
// Each open is matched by a close, so the shared file ends closed.
TEST_F(RecordingFiles, SharedFilesAndCatalogueFromSeveralTasks) {
  const std::string path = kHdd + "shared.TS";
  recordingMakeFolders(kStoreDisk);
  std::vector<std::thread> tasks;
  for (int t = 0; t < 4; ++t)
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        int32_t h = dvrFileOpen(path.c_str(), 16);
        EXPECT_GE(h, 0);
        catalogueInsert(make(static_cast<uint32_t>(t * 1000 + i), ""));
        catalogueFind(static_cast<uint32_t>(i));
        EXPECT_TRUE(dvrFileClose(path.c_str()));
      }
    });
  for (auto& t : tasks) t.join();
  EXPECT_FALSE(dvrFileIsOpen(path.c_str()));
  EXPECT_EQ(catalogueList().size(), 800u);
}

TEST_F(RecordingFiles, FoldersGetTheirRecordAndKeepTheirData) {
  write(kUsb + "films/a.ts", std::string(1000, 'x'));
  write(kUsb + "films/deeper/b.ts", std::string(500, 'y'));
  write(kUsb + "METADATA/x.MET", "");
  // A folder record written on the internal disk and carried over to the USB store.
  Folder carried;
  carried.id = 77;
  carried.path = kHdd + "shows/";
  carried.data = {1, 2, 3, 4};
  carried.word = 9;
  uint8_t image[kFolderRecordSize];
  folderEncode(carried, image);
  write(kUsb + "shows/METADATA/folder", std::string(reinterpret_cast<char*>(image), sizeof image));

  // films/ counts the 1000 bytes of a.ts, the 500 bytes in deeper/ and its own new record. The
  // record copied into shows/ names an hdd path but lists under the USB path, keeping its id, data
  // and word.
  std::vector<Folder> listed = recordingListSubfolders(kUsb, 0x500);
  ASSERT_EQ(listed.size(), 2u);  // METADATA is not a folder of recordings
  EXPECT_EQ(listed[0].path, kUsb + "films/");
  EXPECT_EQ(listed[0].totalBytes, 1500 + static_cast<int64_t>(kFolderRecordSize));  // its own record counts too
  EXPECT_EQ(read(kUsb + "films/METADATA/folder").size(), kFolderRecordSize);        // made when missing
  EXPECT_EQ(listed[1].id, 77u);
  EXPECT_EQ(listed[1].path, kUsb + "shows/");
  EXPECT_EQ(listed[1].data, (std::array<uint32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(listed[1].word, 9u);
  Folder back;
  // A record one byte short is refused, and so is one whose first byte is 11.
  EXPECT_FALSE(folderDecode(image, kFolderRecordSize - 1, &back));
  image[0] = 11;
  EXPECT_FALSE(folderDecode(image, kFolderRecordSize, &back));
}

}  // namespace
