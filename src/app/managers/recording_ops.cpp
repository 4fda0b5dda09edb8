/*
 * Copies and deletes whole recordings through the storage layer. copyFile moves bytes in 1 MiB
 * pieces and updates a shared CopyControl as it goes. recordingCopyTo uses it for the media file
 * and then the index file, both under .part names, renames them only once both are whole, and then
 * writes the metadata. recordingDeleteWhole renames each present file to a .del name and rolls
 * those renames back if one fails; only then does it remove the files and drop the catalogue
 * entry. Every path passes through host_mapPath before std::filesystem sees it, and a path that
 * does not map counts as absent or as a failed rename.
 */
#include "app/managers/recording_ops.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "devices/storage/storage.h"
#include "host/root.h"
#include "pvr/recordings/dvr_file.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "runtime/pool.h"
#include "runtime/time/clock.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPartSuffix = ".part";
constexpr const char* kAsideSuffix = ".del";

// A substring of source paths whose renames renameFile refuses; an empty string turns the check
// off.
std::string g_failRename;

bool exists(const std::string& path) {
  std::error_code ec;
  const std::string host = host_mapPath(path);
  return !host.empty() && fs::exists(host, ec);
}

// The rename uses an error_code overload, so a failure returns false instead of throwing.
bool renameFile(const std::string& from, const std::string& to) {
  if (!g_failRename.empty() && from.find(g_failRename) != std::string::npos) return false;
  const std::string a = host_mapPath(from), b = host_mapPath(to);
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  fs::rename(a, b, ec);
  return !ec;
}

void removeFile(const std::string& path) {
  if (!path.empty()) storage_remove(path.c_str());
}

// Copies one file in pieces, reporting progress between `base` and `base + share` percent; false on a
// failure or a cancel (the partial target stays for the caller to remove).
bool copyFile(const std::string& source, const std::string& target, CopyControl* control, int32_t base, int32_t share) {
  // A negative size means the source cannot be read. A size of 0 skips the loop and yields an
  // empty target, which counts as success.
  const int64_t size = storage_fileSize(source.c_str());
  if (size < 0) return false;
  const int32_t in = storage_open(source.c_str(), kStorageRead);
  if (in < 0) return false;
  const int32_t out = storage_open(target.c_str(), kStorageWrite);
  if (out < 0) {
    storage_close(in);
    return false;
  }
  constexpr int32_t kPiece = 1 << 20;
  auto* piece = static_cast<uint8_t*>(pool_alloc(POOL_DVR, kPiece));
  // A failed allocation makes ok false, so the loop never runs and the call fails.
  bool ok = piece != nullptr;
  int64_t done = 0;
  while (ok && done < size) {
    if (control && control->cancel.load()) {
      ok = false;
      break;
    }
    const int32_t n = storage_read(in, piece, kPiece);
    // A read that returns nothing before `size` bytes are copied, or a short write, ends the copy
    // as a failure.
    if (n <= 0 || storage_write(out, piece, n) != n) {
      ok = false;
      break;
    }
    done += n;
    // Progress is scaled into this file's share. With base 90 and share 10, half the file copied
    // gives 90 + 5 = 95.
    if (control) control->percent.store(base + int32_t(done * share / size));
  }
  if (piece) pool_free(POOL_DVR, piece, kPiece);
  storage_close(in);
  // A failed close of the target turns the result into a failure even when every write succeeded.
  if (storage_close(out) < 0) ok = false;
  return ok && done == size;
}

}  // namespace

void recordingOpsFailRename(const std::string& pathPart) { g_failRename = pathPart; }

CopyResult recordingCopyTo(const Recording& r, const std::string& targetFolder, CopyControl* control,
                           RecordingRef* made, int64_t now) {
  if (r.mediaPath.empty() || targetFolder.empty() || targetFolder.back() != '/') return kCopyFailed;
  auto copy = std::make_shared<Recording>(r);
  // A `now` of 0 means the current clock time is used to make the new id.
  copy->id = recordingNewId(now ? now : clock_now());
  // Keeps the media extension with its dot. A path without a dot gives an empty extension, because
  // substr then starts at the end.
  const std::string media = r.mediaPath.substr(
      r.mediaPath.find_last_of('.') == std::string::npos ? r.mediaPath.size() : r.mediaPath.find_last_of('.'));
  char name[16];
  // The new files are named by the id in eight upper-case hex digits, so id 0x1A2B gives 00001A2B.
  std::snprintf(name, sizeof name, "%08X", unsigned(copy->id));
  const std::string sourceIndex = recordingIndexPath(r);
  copy->mediaPath = targetFolder + name + media;
  // An index copy is planned only when the source's index path exists. Otherwise indexPath stays
  // empty and only the media file is copied.
  copy->indexPath = sourceIndex.empty() || !exists(sourceIndex) ? "" : targetFolder + name + "ind.ind";
  if (copy->mediaPath.size() > kPathBytes || copy->indexPath.size() > kPathBytes) return kCopyFailed;
  // A file already at either final name stops the copy before anything is written.
  if (exists(copy->mediaPath) || (!copy->indexPath.empty() && exists(copy->indexPath))) return kCopyFailed;
  recordingMakeFolders(copy->store());
  // Both files under temporary names first; nothing carries a final name until both are whole.
  std::vector<std::string> written;
  // fail removes every path in `written`. Each file therefore enters the list before it is
  // created, and its entry switches to the final name after its rename.
  auto fail = [&](CopyResult result) {
    for (const std::string& p : written) removeFile(p);
    return result;
  };
  const std::string mediaPart = copy->mediaPath + kPartSuffix, indexPart = copy->indexPath + kPartSuffix;
  written.push_back(mediaPart);
  const bool withIndex = !copy->indexPath.empty();
  // With an index, the media takes 0 to 90 percent and the index 90 to 100; without one, the media
  // takes the full 100.
  if (!copyFile(r.mediaPath, mediaPart, control, 0, withIndex ? 90 : 100))
    return fail(control && control->cancel.load() ? kCopyCancelled : kCopyFailed);
  if (withIndex) {
    written.push_back(indexPart);
    if (!copyFile(sourceIndex, indexPart, control, 90, 10))
      return fail(control && control->cancel.load() ? kCopyCancelled : kCopyFailed);
  }
  // A cancel that arrives after both files are whole is still honoured before any final name
  // appears.
  if (control && control->cancel.load()) return fail(kCopyCancelled);
  if (!renameFile(mediaPart, copy->mediaPath)) return fail(kCopyFailed);
  written[0] = copy->mediaPath;
  if (withIndex) {
    if (!renameFile(indexPart, copy->indexPath)) return fail(kCopyFailed);
    written[1] = copy->indexPath;
  }
  // The metadata record is written whole (temporary file and rename) and enters the catalogue.
  if (!recordingWriteMetadata(copy)) return fail(kCopyFailed);
  if (control) control->percent.store(100);
  if (made) *made = copy;
  return kCopyDone;
}

bool recordingDeleteWhole(const Recording& r) {
  std::vector<std::string> files;
  for (const std::string& p : {recordingMetadataPath(r), recordingIndexPath(r), r.mediaPath})
    if (!p.empty() && exists(p)) files.push_back(p);
  for (const std::string& p : files)
    if (dvrFileIsOpen(p.c_str())) return false;
  std::vector<std::string> aside;
  for (const std::string& p : files) {
    // A failed rename moves every file already set aside back to its own name, so all files stay
    // in place.
    if (!renameFile(p, p + kAsideSuffix)) {
      for (const std::string& back : aside) renameFile(back + kAsideSuffix, back);
      return false;
    }
    aside.push_back(p);
  }
  // Removal starts only once every file is aside; the result of each removal is not checked.
  for (const std::string& p : aside) removeFile(p + kAsideSuffix);
  catalogueRemove(r.id);
  return true;
}
