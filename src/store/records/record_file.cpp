/*
 * Host-file and zip helpers for the record repositories. recordFileKeepAside uses recordFileRead
 * both to take the original's bytes and to recognise an earlier identical copy. archiveLoad reads
 * an archive, optionally stepping into a zip nested as its first member, and rejects anything
 * zip_isWhole refuses; archiveMember then pulls one member out of those bytes.
 */
#include "store/records/record_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "graphics/files/file.h"
#include "graphics/files/zip.h"
#include "host/root.h"

bool recordFileRead(const std::string& path, std::vector<uint8_t>& out, bool& exists) {
  out.clear();
  // Anything that is not a plain file, a directory for instance, is reported as absent.
  exists = file_kind(path.c_str()) == kFileKindFile;
  if (!exists) return false;
  int32_t handle = file_open(path.c_str(), kFileBinary, nullptr);
  if (handle < 0) return false;
  bool ok = true;
  uint8_t chunk[16384];
  for (;;) {
    int32_t n = file_read(handle, chunk, sizeof chunk);
    // A failed read ends the loop and returns false, but the bytes read before it stay in `out`.
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  file_close(handle);
  return ok;
}

std::string recordFileKeepAside(const std::string& path, const char* suffix, const char* why) {
  std::vector<uint8_t> original, earlier;
  bool exists = false;
  std::string kept;
  if (recordFileRead(path, original, exists)) {
    for (int n = 0; n < kKeptCopies && kept.empty(); ++n) {
      // With path "data/x.dat" and suffix ".bad" the names tried run "data/x.dat.bad",
      // "data/x.dat.bad1" up to "data/x.dat.bad9".
      std::string aside = path + suffix + (n ? std::to_string(n) : "");
      int32_t copied = file_copyNew(path.c_str(), aside.c_str());
      // When no copy is made, an existing side file holding exactly the original's bytes is reused
      // instead of moving on to the next name.
      bool same = copied < 0 && recordFileRead(aside, earlier, exists) && earlier == original;
      if (copied > 0 || same) kept = aside;
      // A result of zero ends the search at once, leaving `kept` empty.
      if (copied == 0) break;
    }
  }
  if (kept.empty())
    printf("\n\t[REPOSITORY] %s: %s; no copy of it could be kept, so it is left as it is\n", path.c_str(), why);
  else
    printf("\n\t[REPOSITORY] %s: %s; the original is kept as %s\n", path.c_str(), why, kept.c_str());
  return kept;
}

int recordFileRemoveStale(const std::string& path) {
  std::filesystem::path host = host_mapPath(path);
  if (host.empty()) return 0;
  std::string prefix = host.filename().string() + ".tmp";
  std::error_code error;
  int removed = 0;
  // Entries match by a starts-with test, so for "x.dat" both "x.dat.tmp" and "x.dat.tmp2" go;
  // errors land in `error` rather than throwing, and an unlistable directory removes nothing.
  for (const auto& entry : std::filesystem::directory_iterator(host.parent_path(), error))
    if (entry.path().filename().string().rfind(prefix, 0) == 0 && std::filesystem::remove(entry.path(), error))
      ++removed;
  return removed;
}

int archiveMember(const uint8_t* archive, int32_t size, const std::string& member, std::vector<uint8_t>& out) {
  ZipCursor cursor = zip_cursor(archive, size);
  while (ZipMember* m = zip_nextMember(&cursor)) {
    // Members with both sizes zero never match; the first real match ends the search, found or
    // not.
    bool match = (m->compressedSize != 0 || m->uncompressedSize != 0) && member == m->name;
    bool found = false;
    if (match) {
      // A matching member whose unpacked size is zero is not inflated and so reports -1.
      uint8_t* data = m->uncompressedSize ? zip_inflateMember(m) : nullptr;
      if (data) {
        out.assign(data, data + m->uncompressedSize);
        zip_freeData(data, static_cast<int32_t>(m->uncompressedSize));
        found = true;
      }
    }
    zip_freeMember(m);
    if (match) return found ? 1 : -1;
  }
  return 0;
}

bool archiveLoad(const char* archivePath, bool descend, std::vector<uint8_t>& out) {
  int32_t size = 0;
  uint8_t* bytes = zip_loadArchive(archivePath, &size);
  if (!bytes) return false;
  out.assign(bytes, bytes + size);
  zip_freeData(bytes, size);
  // A cut-short archive may still start with whole members; taking them would restore part of a set.
  auto whole = [&](const std::vector<uint8_t>& archive) {
    if (zip_isWhole(archive.data(), static_cast<int32_t>(archive.size()))) return true;
    printf("\n\t[REPOSITORY] %s: the archive is cut short or damaged, nothing read from it\n", archivePath);
    return false;
  };
  if (!whole(out)) return false;
  if (!descend) return true;
  ZipCursor cursor = zip_cursor(out.data(), static_cast<int32_t>(out.size()));
  ZipMember* first = zip_nextMember(&cursor);
  if (!first) return true;
  // Only the first member is examined, and only if it unpacks to at least the four signature
  // bytes.
  uint8_t* inner = first->uncompressedSize >= 4 ? zip_inflateMember(first) : nullptr;
  int32_t innerSize = static_cast<int32_t>(first->uncompressedSize);
  zip_freeMember(first);
  if (!inner) return true;
  // The outer bytes are replaced only when the inner ones start with a zip local header; otherwise
  // the check below passes again on the outer archive.
  if (std::memcmp(inner, "PK\3\4", 4) == 0) out.assign(inner, inner + innerSize);
  zip_freeData(inner, innerSize);
  return whole(out);
}
