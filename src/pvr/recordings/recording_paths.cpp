/*
 * Derives the paths a recording uses from its id, media kind and store, and works back from a path
 * to its store, media kind and folder. Ids are 24-bit values taken from the clock and stepped past
 * any id in the catalogue or named by a metadata file on either store. The id lock guards the
 * previous clock value and the random generator. A metadata record is named after the media file's
 * base name unless that file holds another recording, and then after the id. Sizes are formatted
 * here and the store folders made.
 */
#include "pvr/recordings/recording_paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "devices/storage/storage.h"
#include "graphics/files/file.h"
#include "host/root.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_met.h"
#include "runtime/pool.h"

namespace {

std::string hex8(uint32_t id) {
  char buf[16];
  // Eight upper-case, zero-padded hex digits: id 0x1A2B gives "00001A2B".
  std::snprintf(buf, sizeof buf, "%08X", id);
  return buf;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string baseName(const std::string& path) {
  // Both separators are accepted, and only the last extension is removed.
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The METADATA folder lies inside the store's PVR folder.
std::string metadataFolder(int store) { return std::string(kPvrFolders[store]) + "METADATA/"; }

// `last` holds the previous call's clock value in 24 bits; the generator spreads ids requested
// within the same second.
struct IdState {
  std::mutex lock;
  uint32_t last = 0;
  std::mt19937 random{std::random_device{}()};
};
IdState& ids() {
  static IdState s;
  return s;
}

bool idTaken(uint32_t id) {
  // 0 counts as taken, so no recording gets id 0.
  if (id == 0 || catalogueFind(id)) return true;
  for (int store = 0; store < 2; ++store)
    if (file_kind((metadataFolder(store) + hex8(id) + ".MET").c_str()) != kFileKindNone) return true;
  return false;
}

}  // namespace

// A recording with an empty media path therefore counts as on the disk store.
int Recording::store() const { return recordingStoreOf(mediaPath); }

int recordingStoreOf(const std::string& path) {
  // Any path not beginning with the USB root, empty ones included, is on the disk store.
  return path.compare(0, 30, kStoreRoots[kStoreUsb]) == 0 ? kStoreUsb : kStoreDisk;
}

int recordingClassify(const std::string& name) {
  std::string u = upper(name);
  // Extensions match anywhere in the upper-cased name and are tried in this order, so
  // "clip.ts.mp3" classifies as video.
  if (u.find(".TS") != std::string::npos) return kMediaVideo;
  if (u.find(".AU") != std::string::npos || u.find(".MP3") != std::string::npos) return kMediaAudio;
  for (const char* e : {".JPG", ".JPEG", ".CAP", ".PNG", ".GIF"})
    if (u.find(e) != std::string::npos) return kMediaPicture;
  return -1;
}

const char* recordingExtension(int mediaKind) {
  static const char* const names[] = {".TS", ".AU", ".CAP"};
  // Kinds outside 0..2 get no extension.
  return mediaKind >= 0 && mediaKind <= 2 ? names[mediaKind] : "";
}

std::string recordingMediaPathFor(uint32_t id, int mediaKind, int store) {
  return kPvrFolders[store] + hex8(id) + recordingExtension(mediaKind);
}

std::string recordingIndexPathFor(uint32_t id, int mediaKind, int store) {
  // Audio and picture recordings have no index file; an empty string says so.
  if (mediaKind == kMediaAudio || mediaKind == kMediaPicture) return "";
  return kPvrFolders[store] + hex8(id) + "ind.ind";
}

std::string recordingIndexPath(const Recording& r) {
  // A stored index path wins over one derived from the media path.
  if (!r.indexPath.empty()) return r.indexPath;
  if (r.mediaKind == kMediaAudio || r.mediaKind == kMediaPicture) return "";
  const std::string& m = r.mediaPath;
  if (m.find(".ts") != std::string::npos || m.find(".TS") != std::string::npos)
    return m.substr(0, m.size() - 3) + "ind.ind";
  return "";
}

std::string recordingMetadataPath(const Recording& r) {
  std::string folder = metadataFolder(r.store());
  std::string own = folder + hex8(r.id) + ".MET";
  if (r.mediaPath.empty()) return own;
  std::string derived = folder + baseName(r.mediaPath) + ".MET";
  // A media file named after the id gives the same name, so nothing needs reading.
  if (derived == own) return own;
  int32_t size = 0;
  uint8_t* bytes = file_readAll(derived.c_str(), POOL_DVR, &size);
  // No file under the derived name yet, so it is free.
  if (!bytes) return derived;
  Recording other;
  // The derived name is given up only when it holds a valid record of another id; an unreadable
  // file there is overwritten.
  bool theirs = metDecode(bytes, static_cast<size_t>(size), &other) && other.id != r.id;
  pool_free(POOL_DVR, bytes, size);
  return theirs ? own : derived;
}

std::string recordingFolder(const Recording& r) {
  size_t slash = r.mediaPath.find_last_of('/');
  // The folder keeps its trailing '/', the form recordingListFolder compares with; a bare name has
  // no folder.
  return slash == std::string::npos ? "" : r.mediaPath.substr(0, slash + 1);
}

uint32_t recordingNewId(int64_t now) {
  IdState& s = ids();
  std::lock_guard guard(s.lock);
  uint32_t id = static_cast<uint32_t>(now) & 0xFFFFFF;
  // A second call in the same clock second adds 1 to 256, e.g. 0x000100 becomes 0x000101 to
  // 0x000200.
  if (id == s.last) id = (id + 1 + s.random() % 256) & 0xFFFFFF;
  while (idTaken(id)) id = (id + 1) & 0xFFFFFF;
  // The clock value is kept rather than the id returned, so the random step applies until the
  // clock moves.
  s.last = static_cast<uint32_t>(now) & 0xFFFFFF;
  return id;
}

void recordingSeedIds(uint32_t seed) {
  IdState& s = ids();
  std::lock_guard guard(s.lock);
  // Reseeding makes the random steps repeatable; clearing `last` lets the next id start from the
  // clock alone.
  s.random.seed(seed);
  s.last = 0;
}

std::string recordingSizeText(int64_t bytes, int unit) {
  static const char* const names[] = {"KB", "MB", "GB"};
  if (bytes < 0) bytes = 0;
  int decimalsFixed = -1;
  // Unit 0 picks by size: over 1 GiB gives GB, over 1 MiB MB, otherwise KB.
  if (unit == 0) unit = bytes > (int64_t{1} << 30) ? 3 : bytes > (int64_t{1} << 20) ? 2 : 1;
  // Any other unit falls back to KB with three decimals.
  if (unit < 1 || unit > 3) unit = 1, decimalsFixed = 3;
  double value = static_cast<double>(bytes) / static_cast<double>(int64_t{1} << (10 * unit));
  // Larger values get fewer decimals: 1572864 bytes shows as "1.500 MB", 150 MB as "150.0 MB".
  int decimals = decimalsFixed >= 0 ? decimalsFixed : value < 10 ? 3 : value < 100 ? 2 : value < 1000 ? 1 : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f %s", decimals, value, names[unit - 1]);
  return buf;
}

std::string recordingSizeText(const Recording& r, int unit) {
  // A negative size from storage_fileSize prints as 0.
  return recordingSizeText(std::max<int64_t>(0, storage_fileSize(r.mediaPath.c_str())), unit);
}

bool recordingMakeFolders(int store) {
  std::string pvr = kPvrFolders[store];
  std::string meta = metadataFolder(store);
  std::error_code error;
  // Making the METADATA folder makes the PVR folder above it too; success is judged by checking
  // both folders afterwards.
  std::filesystem::create_directories(host_mapPath(meta), error);
  return file_kind(pvr.c_str()) == kFileKindDirectory && file_kind(meta.c_str()) == kFileKindDirectory;
}

std::vector<std::string> recordingMetadataFiles(int store) {
  std::vector<std::string> names;
  std::string host = host_mapPath(metadataFolder(store));
  std::error_code error;
  if (host.empty()) return names;
  for (const auto& entry : std::filesystem::directory_iterator(host, error)) {
    std::string name = entry.path().filename().string();
    // Only regular files ending in .MET in any case count, and the name must be longer than the
    // extension alone.
    if (entry.is_regular_file(error) && name.size() > 4 && upper(name.substr(name.size() - 4)) == ".MET")
      names.push_back(metadataFolder(store) + name);
  }
  // Sorted so loading reads files in the same order each time.
  std::sort(names.begin(), names.end());
  return names;
}
