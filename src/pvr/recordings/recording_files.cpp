/*
 * Keeps a recording's files and the catalogue in step, using the met codec for the record bytes.
 * Writing, listing and start-up loading all insert into the catalogue only when an id is new. A
 * recording already there keeps that object, so a folder listing hands out the same object a
 * running recording is updated through.
 */
#include "pvr/recordings/recording_files.h"

#include <algorithm>

#include "devices/storage/storage.h"
#include "graphics/files/file.h"
#include "pvr/recordings/dvr_file.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_met.h"
#include "pvr/recordings/recording_paths.h"
#include "runtime/pool.h"

namespace {

// Removes a file unless it is open for recording or playback. True when it is gone.
bool removeUnlessOpen(const std::string& path) {
  // An empty path counts as not removed, and an open file stays so a running recording or a
  // playback keeps it.
  if (path.empty() || dvrFileIsOpen(path.c_str())) return false;
  return file_remove(path.c_str()) == 1;
}

}  // namespace

bool recordingWriteMetadata(const RecordingRef& r) {
  if (!r) return false;
  recordingMakeFolders(r->store());
  uint8_t bytes[kMetSize];
  {
    std::lock_guard guard(recordingTimesLock());  // the times may be changing on another task
    metEncode(*r, bytes);
  }
  // recordingMetadataPath may choose a name derived from the media file rather than from the id.
  if (file_writeAll(recordingMetadataPath(*r).c_str(), bytes, static_cast<int32_t>(kMetSize)) != 1) return false;
  // Only an unknown id is inserted, so rewriting a known recording keeps the existing catalogue
  // object.
  if (!catalogueFind(r->id)) catalogueInsert(r);
  return true;
}

RecordingRef recordingReadMetadata(const std::string& path) {
  int32_t size = 0;
  // The buffer goes back to the DVR pool with its size whether or not decoding succeeds.
  uint8_t* bytes = file_readAll(path.c_str(), POOL_DVR, &size);
  if (!bytes) return nullptr;
  auto r = std::make_shared<Recording>();
  bool ok = metDecode(bytes, static_cast<size_t>(size), r.get());
  pool_free(POOL_DVR, bytes, size);
  return ok ? r : nullptr;
}

bool recordingDelete(const Recording& r) {
  bool any = removeUnlessOpen(recordingMetadataPath(r));
  // Each call stands left of || so it still runs after an earlier file was removed.
  any = removeUnlessOpen(recordingIndexPath(r)) || any;
  any = removeUnlessOpen(r.mediaPath) || any;
  // The catalogue entry goes even when every file was open or missing.
  catalogueRemove(r.id);
  return any;
}

RecordingRef recordingAdopt(const std::string& folder, const std::string& name, int mediaKind, int64_t now) {
  std::string path = folder + name;
  if (path.size() > kPathBytes) return nullptr;  // a cut path would name another file
  // A negative kind asks for classification by extension; a name that matches none stays negative
  // and is refused.
  if (mediaKind < 0) mediaKind = recordingClassify(name);
  if (mediaKind < 0) return nullptr;
  auto r = std::make_shared<Recording>();
  r->id = recordingNewId(now);
  r->kind = kRecInstant;
  r->mediaKind = mediaKind;
  r->mediaPath = path;
  // Only the last extension is cut, e.g. "film.v1.ts" gives "film.v1"; each byte becomes one
  // 16-bit character.
  std::string base = name.substr(0, name.find_last_of('.'));
  r->title.assign(base.begin(), base.end());
  r->start = static_cast<uint32_t>(now);
  r->finished = true;
  return r;
}

std::vector<RecordingRef> recordingListFolder(const std::string& folder) {
  std::vector<RecordingRef> out;
  int store = recordingStoreOf(folder);
  for (const std::string& file : recordingMetadataFiles(store)) {
    RecordingRef r = recordingReadMetadata(file);
    // Only records whose media file lies directly in `folder` are kept, since recordingFolder cuts
    // the media path at its last '/'.
    if (!r || recordingFolder(*r) != folder) continue;
    if (RecordingRef known = catalogueFind(r->id))
      r = known;  // the live copy of a running recording
    else
      catalogueInsert(r);
    out.push_back(r);
  }
  std::sort(out.begin(), out.end(),
            [](const RecordingRef& a, const RecordingRef& b) { return a->mediaPath < b->mediaPath; });
  return out;
}

int recordingLoadCatalogue() {
  int count = 0;
  for (int store = 0; store < 2; ++store)
    for (const std::string& file : recordingMetadataFiles(store))
      if (RecordingRef r = recordingReadMetadata(file)) {
        if (!catalogueFind(r->id)) catalogueInsert(r);
        // Records whose id was already catalogued are counted too.
        ++count;
      }
  return count;
}
