/*
 * Encodes and decodes the folder record by hand in little-endian. It lists a folder's subfolders
 * with their records. Listing scans the host directory, reads each subfolder's METADATA/folder
 * record, or makes and writes a fresh one with a new id and the directory's stat times. It then
 * rewrites a record's store prefix to the store it is read from and sums the bytes below the
 * folder on every call. The record's data words are carried through unchanged.
 */
#include "pvr/recordings/recording_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "graphics/files/file.h"
#include "host/root.h"
#include "pvr/recordings/recording.h"
#include "pvr/recordings/recording_paths.h"
#include "runtime/pool.h"

namespace {

constexpr uint16_t kFolderClass = 27;
constexpr uint32_t kDirectoryAttribute = 0x10;

// Lowest byte first, e.g. 0x01020304 is stored as 04 03 02 01.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v) {
  // Low word first, then the high word, so the 64-bit value is little-endian as a whole.
  put32(p, static_cast<uint32_t>(v));
  put32(p + 4, static_cast<uint32_t>(v >> 32));
}
// The top byte is widened to uint32_t before shifting so bit 31 does not land in the sign of an
// int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Attributes, then the creation, access and write times and the size as 64-bit words.
std::array<uint8_t, 36> directoryInfoOf(const std::string& host) {
  // Zero-filled, so a directory that stat cannot read gets all-zero attributes and times.
  std::array<uint8_t, 36> info{};
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return info;
  put32(info.data(), kDirectoryAttribute);
  put64(info.data() + 4, static_cast<uint64_t>(st.st_ctime));
  put64(info.data() + 12, static_cast<uint64_t>(st.st_atime));
  put64(info.data() + 20, static_cast<uint64_t>(st.st_mtime));
  // The size slot stays 0 for a directory.
  put64(info.data() + 28, 0);
  return info;
}

int64_t bytesBelow(const std::filesystem::path& dir) {
  int64_t total = 0;
  std::error_code error;
  // Error codes end the walk instead of throwing: a missing directory gives 0 and a failing step
  // stops the sum at what was counted.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error); !error && it != decltype(it){};
       it.increment(error))
    if (it->is_regular_file(error)) total += static_cast<int64_t>(it->file_size(error));
  return total;
}

}  // namespace

void folderEncode(const Folder& f, uint8_t out[kFolderRecordSize]) {
  // Zero-filled first, so the placeholder at 284 and every byte after a shorter path are 0.
  std::memset(out, 0, kFolderRecordSize);
  out[0] = kFolderClass;
  // The record size as a 16-bit value: 324 gives the bytes 0x44 and 0x01.
  out[2] = static_cast<uint8_t>(kFolderRecordSize & 0xFF);
  out[3] = static_cast<uint8_t>(kFolderRecordSize >> 8);
  put32(out + 4, f.id);
  std::memcpy(out + 8, f.path.data(), std::min(f.path.size(), kPathBytes));
  for (size_t i = 0; i < 4; ++i) put32(out + 264 + 4 * i, f.data[i]);
  put32(out + 280, f.word);
  // 284: the in-memory list of subfolders, a placeholder in the file.
  std::memcpy(out + 288, f.directoryInfo.data(), f.directoryInfo.size());
}

bool folderDecode(const uint8_t* d, size_t size, Folder* out) {
  if (!d || size < kFolderRecordSize || (d[0] | (d[1] << 8)) != kFolderClass) return false;
  // Decodes into a local so `out` is left as it was whenever decoding fails.
  Folder f;
  f.id = get32(d + 4);
  // strnlen stops at the first zero or at kPathBytes, so a path filling its field is still
  // bounded.
  f.path.assign(reinterpret_cast<const char*>(d + 8), strnlen(reinterpret_cast<const char*>(d + 8), kPathBytes));
  for (size_t i = 0; i < 4; ++i) f.data[i] = get32(d + 264 + 4 * i);
  f.word = get32(d + 280);
  std::memcpy(f.directoryInfo.data(), d + 288, f.directoryInfo.size());
  *out = std::move(f);
  return true;
}

std::vector<Folder> recordingListSubfolders(const std::string& folder, int64_t now) {
  std::vector<Folder> out;
  std::string host = host_mapPath(folder);
  std::error_code error;
  // An empty host mapping means the folder has no host location, and nothing is listed.
  if (host.empty()) return out;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(host, error)) {
    std::string name = entry.path().filename().string();
    // METADATA holds the folder's own record and is not a subfolder of recordings.
    if (entry.is_directory(error) && name != "." && name != ".." && name != "METADATA") names.push_back(name);
  }
  // Sorted so the order does not depend on the host's directory order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder + name + "/";
    std::string record = path + "METADATA/folder";
    Folder f;
    int32_t size = 0;
    uint8_t* bytes = file_readAll(record.c_str(), POOL_DVR, &size);
    // A record that is missing, unreadable or of another class is treated as unknown and replaced
    // below.
    bool known = bytes && folderDecode(bytes, static_cast<size_t>(size), &f);
    if (bytes) pool_free(POOL_DVR, bytes, size);
    if (!known) {
      f = Folder{};
      f.id = recordingNewId(now);
      f.path = path;
      f.directoryInfo = directoryInfoOf(host_mapPath(path));
      // The METADATA folder is made first so the record write has a target; errors go to `error`
      // rather than being thrown.
      std::filesystem::create_directories(host_mapPath(path + "METADATA"), error);
      uint8_t image[kFolderRecordSize];
      folderEncode(f, image);
      file_writeAll(record.c_str(), image, static_cast<int32_t>(kFolderRecordSize));
    }
    // A record made on the other store names that store: its prefix follows where it is read from.
    int store = recordingStoreOf(folder);
    if (recordingStoreOf(f.path) != store)
      f.path = kStoreRoots[store] + f.path.substr(std::strlen(kStoreRoots[1 - store]));
    // Summed fresh on each listing, recursing into subfolders; the sum is never written to the
    // record.
    f.totalBytes = bytesBelow(host_mapPath(path));
    out.push_back(std::move(f));
  }
  return out;
}
