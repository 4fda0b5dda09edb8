#pragma once
// Folders of recordings: each folder below a store's PVR folder keeps its own record in
// "METADATA/folder" (324 bytes, little-endian): class 27, size, id, the folder path, four words of
// folder data and one more word (kept as they are), a placeholder word, and 36 bytes of directory
// information (attributes and times).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFolderRecordSize = 324;

struct Folder {
  uint32_t id = 0;
  std::string path;  // with trailing '/'
  std::array<uint32_t, 4> data{};
  uint32_t word = 0;
  std::array<uint8_t, 36> directoryInfo{};
  int64_t totalBytes = 0;  // files and subfolders, summed when listed
};

void folderEncode(const Folder& f, uint8_t out[kFolderRecordSize]);
// False for fewer than 324 bytes or another class id.
bool folderDecode(const uint8_t* data, size_t size, Folder* out);
// The subfolders of `folder` (entries ".", ".." and "METADATA" skipped), sorted by name, each read
// from its "METADATA/folder", which is made (with its "METADATA" folder) when missing.
std::vector<Folder> recordingListSubfolders(const std::string& folder, int64_t now);
