// Inflating members, finding them by name, and loading archives (plain and nested).
#include <zlib.h>

#include <climits>
#include <cstring>

#include "graphics/files/file.h"
#include "graphics/files/zip.h"
#include "runtime/pool.h"

namespace {

// Bit 0 of the member flags; encrypted members are never inflated.
constexpr uint16_t kFlagEncrypted = 0x0001;
// Deflate cannot expand data by more than about 1032:1; a member claiming more is corrupt, and
// allocating for its claim would only waste memory.
constexpr uint64_t kMaxDeflateRatio = 1032;

// The member name may occur anywhere inside the request, not only at its end.
bool matches(const ZipMember* m, const char* request) {
  size_t length = strlen(m->name);
  // Truncated names, names with a NUL inside, directory entries and empty names never match.
  if (length == 0 || length != m->nameLength || m->name[length - 1] == '/') return false;
  return strstr(request, m->name) != nullptr;
}

}  // namespace

uint8_t* zip_inflateMember(const ZipMember* member) {
  if (!member || !member->data || member->method != kZipMethodDeflated || (member->flags & kFlagEncrypted))
    return nullptr;
  uint32_t size = member->uncompressedSize;
  // The +1 lets an empty compressed body claim up to 1032 bytes. For example, 100 compressed bytes
  // allow at most 101 * 1032 = 104232.
  if (size > INT32_MAX || size > (static_cast<uint64_t>(member->compressedSize) + 1) * kMaxDeflateRatio) return nullptr;
  auto* out = static_cast<uint8_t*>(pool_alloc(POOL_ZIPFILE, static_cast<int32_t>(size)));
  if (!out) return nullptr;
  z_stream z{};
  // A negative window size selects raw deflate with no zlib header, which is how zip members store
  // their data.
  bool ok = inflateInit2(&z, -MAX_WBITS) == Z_OK;
  if (ok) {
    z.next_in = const_cast<Bytef*>(member->data);
    z.avail_in = member->compressedSize;
    z.next_out = out;
    z.avail_out = size;
    // A single call with Z_FINISH is enough, because all the input and the whole output buffer are
    // supplied at once.
    int rc = inflate(&z, Z_FINISH);
    // Z_OK is accepted as well, but only when exactly the member's size came out and the CRC-32
    // matches.
    ok = (rc == Z_STREAM_END || rc == Z_OK) && z.total_out == size &&
         crc32(crc32(0, nullptr, 0), out, size) == member->crc32;
    inflateEnd(&z);
  }
  if (ok) return out;
  // The buffer is freed on every failure, so the caller gets either complete content or null.
  pool_free(POOL_ZIPFILE, out, static_cast<int32_t>(size));
  return nullptr;
}

void zip_freeData(uint8_t* data, int32_t size) { pool_free(POOL_ZIPFILE, data, size); }

uint8_t* zip_findInArchive(const uint8_t* archive, int32_t archiveSize, const char* name, int32_t* size) {
  if (size) *size = 0;
  if (!archive || !name || !size) return nullptr;
  ZipCursor cursor = zip_cursor(archive, archiveSize);
  while (ZipMember* m = zip_nextMember(&cursor)) {
    uint8_t* data = nullptr;
    bool found = matches(m, name);
    // *size is set only when inflation succeeds. The first matching member decides the result,
    // even when it fails to inflate, and later members with the same name are never tried.
    if (found && (data = zip_inflateMember(m))) *size = static_cast<int32_t>(m->uncompressedSize);
    zip_freeMember(m);
    if (found) return data;
  }
  return nullptr;
}

uint8_t* zip_loadArchive(const char* archiveFile, int32_t* size) {
  // The archive is read into POOL_ZIPFILE so that zip_freeData can free it.
  return archiveFile ? file_readAll(archiveFile, POOL_ZIPFILE, size) : nullptr;
}

uint8_t* zip_findMember(const char* archiveFile, const char* name, int32_t* size) {
  if (size) *size = 0;
  if (!name || !size) return nullptr;
  int32_t archiveSize = 0;
  uint8_t* archive = zip_loadArchive(archiveFile, &archiveSize);
  if (!archive) return nullptr;
  uint8_t* data = zip_findInArchive(archive, archiveSize, name, size);
  // The archive is freed whether or not a member was found; the result is a separate buffer.
  zip_freeData(archive, archiveSize);
  return data;
}

uint8_t* zip_loadNested(const char* archiveFile, int32_t* size) {
  if (size) *size = 0;
  if (!size) return nullptr;
  int32_t outerSize = 0;
  uint8_t* outer = zip_loadArchive(archiveFile, &outerSize);
  if (!outer) return nullptr;
  ZipCursor cursor = zip_cursor(outer, outerSize);
  uint8_t* inner = nullptr;
  // Only the first member is considered. A first member that is stored rather than deflated gives
  // null.
  if (ZipMember* first = zip_nextMember(&cursor)) {
    if ((inner = zip_inflateMember(first))) *size = static_cast<int32_t>(first->uncompressedSize);
    zip_freeMember(first);
  }
  // The inner archive is its own buffer, so the outer one can be freed here.
  zip_freeData(outer, outerSize);
  return inner;
}

uint8_t* zip_findNestedMember(const char* archiveFile, const char* name, int32_t* size) {
  if (size) *size = 0;
  if (!name || !size) return nullptr;
  int32_t innerSize = 0;
  uint8_t* inner = zip_loadNested(archiveFile, &innerSize);
  if (!inner) return nullptr;
  // The inner archive is freed after the search; only the found member's buffer reaches the
  // caller.
  uint8_t* data = zip_findInArchive(inner, innerSize, name, size);
  zip_freeData(inner, innerSize);
  return data;
}
