// Copying and deleting recordings as wholes on a receiver root's stores: a copy that succeeds, fails
// or is cancelled, and a deletion that must take every file or none.
#include "app/managers/recording_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "host/root.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1'799'500'000;

class RecordingOps : public TempRootTest {
 protected:
  RecordingOps() {
    catalogueClear();
    recordingSeedIds(7);
    for (int store : {kStoreDisk, kStoreUsb}) EXPECT_TRUE(recordingMakeFolders(store));
  }
  ~RecordingOps() override {
    recordingOpsFailRename("");
    catalogueClear();
  }
  fs::path host(const std::string& receiverPath) { return fs::path(host_mapPath(receiverPath)); }
  // A video recording on the disk with a media file of `bytes` bytes, an index and its metadata.
  RecordingRef makeRecording(size_t bytes) {
    auto r = std::make_shared<Recording>();
    r->id = 0x00ABCDEF;
    r->mediaKind = kMediaVideo;
    r->mediaPath = recordingMediaPathFor(r->id, kMediaVideo, kStoreDisk);
    r->indexPath = recordingIndexPathFor(r->id, kMediaVideo, kStoreDisk);
    r->title = u"Film";
    r->finished = true;
    std::ofstream(host(r->mediaPath), std::ios::binary) << std::string(bytes, 'm');
    std::ofstream(host(r->indexPath), std::ios::binary) << std::string(4096, 'i');
    EXPECT_TRUE(recordingWriteMetadata(r));
    return r;
  }
  // Every file under the store's PVR folder, by its name relative to it.
  std::set<std::string> files(int store) {
    std::set<std::string> names;
    const fs::path pvr = host(kPvrFolders[store]);
    for (const auto& e : fs::recursive_directory_iterator(pvr))
      if (e.is_regular_file()) names.insert(fs::relative(e.path(), pvr).string());
    return names;
  }
};

TEST_F(RecordingOps, CopySucceedsFailsOrIsCancelledWithoutHalfTargets) {
  RecordingRef r = makeRecording(3 << 20);
  const std::set<std::string> diskBefore = files(kStoreDisk);
  const std::string usb = kPvrFolders[kStoreUsb];
  struct Case {
    const char* what;
    std::string folder;
    const char* failRename;
    bool cancel;
    CopyResult result;
  } cases[] = {
      {"path too long", usb + std::string(250, 'x') + "/", "", false, kCopyFailed},
      {"index cannot be renamed", usb, "ind.ind.part", false, kCopyFailed},
      {"cancelled", usb, "", true, kCopyCancelled},
      {"whole", usb, "", false, kCopyDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recordingOpsFailRename(c.failRename);
    CopyControl control;
    control.cancel = c.cancel;
    RecordingRef made;
    EXPECT_EQ(recordingCopyTo(*r, c.folder, &control, &made, kNow), c.result);
    EXPECT_EQ(files(kStoreDisk), diskBefore);  // the source is untouched
    if (c.result != kCopyDone) {
      EXPECT_TRUE(files(kStoreUsb).empty());
      continue;
    }
    ASSERT_TRUE(made);
    EXPECT_NE(made->id, r->id);
    EXPECT_EQ(control.percent.load(), 100);
    EXPECT_EQ(fs::file_size(host(made->mediaPath)), 3u << 20);
    EXPECT_EQ(fs::file_size(host(made->indexPath)), 4096u);
    EXPECT_EQ(files(kStoreUsb).size(), 3u);  // media, index, metadata
    RecordingRef read = recordingReadMetadata(recordingMetadataPath(*made));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mediaPath, made->mediaPath);
    EXPECT_EQ(read->title, u"Film");
    EXPECT_TRUE(catalogueFind(made->id));
    EXPECT_TRUE(catalogueFind(r->id));
  }
}

// A copy running on its own task stops when the screen cancels it, and leaves nothing behind.
TEST_F(RecordingOps, CancelFromAnotherTask) {
  RecordingRef r = makeRecording(16 << 20);
  CopyControl control;
  CopyResult result = kCopyDone;
  std::thread copier([&] { result = recordingCopyTo(*r, kPvrFolders[kStoreUsb], &control, nullptr, kNow); });
  control.cancel = true;
  copier.join();
  // The cancel may come after the last piece; then the copy is whole, never half.
  if (result == kCopyCancelled)
    EXPECT_TRUE(files(kStoreUsb).empty());
  else
    EXPECT_EQ(files(kStoreUsb).size(), 3u);
}

TEST_F(RecordingOps, DeleteTakesEveryFileOrNone) {
  struct Case {
    const char* failRename;
    bool deleted;
  } cases[] = {{".TS", false}, {".MET", false}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failRename);
    RecordingRef r = makeRecording(1000);
    const std::set<std::string> before = files(kStoreDisk);
    recordingOpsFailRename(c.failRename);
    EXPECT_EQ(recordingDeleteWhole(*r), c.deleted);
    if (c.deleted) {
      EXPECT_TRUE(files(kStoreDisk).empty());
      EXPECT_FALSE(catalogueFind(r->id));
    } else {
      EXPECT_EQ(files(kStoreDisk), before);
      EXPECT_TRUE(catalogueFind(r->id));
    }
  }
}

}  // namespace
