// Writing archives: every member deflated at level 9, then the central directory and the end record.
#include <zlib.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "graphics/files/file.h"
#include "graphics/files/zip.h"
#include "graphics/files/zip_bytes.h"
#include "runtime/pool.h"

namespace {

// These are the fixed parts of the three records. A local header is the 4-byte signature plus the
// 26 bytes of putHeaderFields. A central header is 4+2+26+16 = 46, adding made-by and the comment,
// disk, attribute and offset fields. The end record is 4+2+2+2+2+4+4+2 = 22.
constexpr int32_t kLocalHeaderSize = 30;
constexpr int32_t kCentralHeaderSize = 46;
constexpr int32_t kEndRecordSize = 22;
constexpr uint16_t kVersion = 20;         // 2.0: deflate
constexpr int64_t kDosEpoch = 315532800;  // 1980-01-01 00:00 UTC

// Packed in the MS-DOS layout that zip headers use: time is hour<<11 | minute<<5 | second/2, and
// date is (year-1980)<<9 | month<<5 | day.
struct DosStamp {
  uint16_t time;
  uint16_t date;
};

DosStamp dosStamp(int64_t seconds) {
  // Times before the DOS epoch become 1980-01-01 00:00:00, the earliest stamp the format holds.
  if (seconds < kDosEpoch) return {0, (1 << 5) | 1};
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  gmtime_r(&t, &tm);
  // The 7-bit year field ends at 2107, so later times are pinned to its last stamp. Example of the
  // normal case: 14:30:45 packs as 14<<11 | 30<<5 | 22, with odd seconds rounded down.
  if (tm.tm_year > 2107 - 1900)
    return {(23 << 11) | (59 << 5) | 29, static_cast<uint16_t>((127 << 9) | (12 << 5) | 31)};
  return {static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2),
          static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday)};
}

// Holds the results of the first pass, so the central directory can repeat the stamp, CRC and
// compressed size and point back at the local header by offset.
struct Entry {
  DosStamp stamp;
  uint32_t crc;
  uint32_t compressed;
  uint32_t offset;
};

// Raw deflate (no zlib wrapper) of `size` bytes into `out`, which holds compressBound(size) bytes.
bool deflateInto(const void* data, int32_t size, uint8_t* out, uLong capacity, uint32_t* written) {
  z_stream z{};
  // Negative window bits ask zlib for a raw deflate stream, the form zip's deflate method stores;
  // level 9 with memory level 8.
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(capacity);
  // Anything but Z_STREAM_END, such as the output filling up, fails the member; total_out is
  // reported either way.
  bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
  *written = static_cast<uint32_t>(z.total_out);
  deflateEnd(&z);
  return ok;
}

uint8_t* putHeaderFields(uint8_t* p, const ZipWriteMember& m, const Entry& e) {
  p = zipPut16(p, kVersion);
  p = zipPut16(p, 0);  // flags
  p = zipPut16(p, kZipMethodDeflated);
  p = zipPut16(p, e.stamp.time);
  p = zipPut16(p, e.stamp.date);
  p = zipPut32(p, e.crc);
  p = zipPut32(p, e.compressed);
  p = zipPut32(p, static_cast<uint32_t>(m.size));
  p = zipPut16(p, static_cast<uint32_t>(strlen(m.name)));
  return zipPut16(p, 0);  // extra length
}

// Rejects a missing name, a negative size, and absent data for a non-empty member. The name must
// be 1..65535 bytes to fit the 16-bit name-length field.
bool validMember(const ZipWriteMember& m) {
  if (!m.name || m.size < 0 || (!m.data && m.size > 0)) return false;
  size_t length = strlen(m.name);
  return length > 0 && length <= 0xFFFF;
}

}  // namespace

uint8_t* zip_buildArchive(const ZipWriteMember* members, int32_t count, int32_t* size) {
  if (size) *size = 0;
  // At most 65535 members are allowed, since the end record stores the counts in 16-bit fields.
  if (!size || count < 0 || count > 0xFFFF || (!members && count > 0)) return nullptr;
  // Worst case first: every member at its compressBound, then one exact copy at the end.
  int64_t worst = kEndRecordSize;
  for (int32_t i = 0; i < count; ++i) {
    if (!validMember(members[i])) return nullptr;
    int64_t name = static_cast<int64_t>(strlen(members[i].name));
    // Each name is counted twice because it is copied into both the local and the central header.
    worst += kLocalHeaderSize + kCentralHeaderSize + 2 * name + static_cast<int64_t>(compressBound(members[i].size));
    // Bounding the total by INT32_MAX keeps every later offset and size within the int32 and
    // uint32 casts below.
    if (worst > INT32_MAX) return nullptr;
  }
  int32_t entriesSize = count * static_cast<int32_t>(sizeof(Entry));
  auto* entries = static_cast<Entry*>(pool_alloc(POOL_ZIPFILE, entriesSize));
  auto* work = static_cast<uint8_t*>(pool_alloc(POOL_ZIPFILE, static_cast<int32_t>(worst)));
  uint8_t* result = nullptr;
  bool ok = entries && work;
  uint8_t* p = work;
  for (int32_t i = 0; ok && i < count; ++i) {
    const ZipWriteMember& m = members[i];
    Entry& e = entries[i];
    size_t name = strlen(m.name);
    e.stamp = dosStamp(m.modified);
    e.crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), static_cast<const Bytef*>(m.data), static_cast<uInt>(m.size)));
    e.offset = static_cast<uint32_t>(p - work);
    // The data is deflated into the space after the header, so the header can then be written with
    // the compressed size deflate produced.
    uint8_t* data = p + kLocalHeaderSize + name;
    ok = deflateInto(m.data, m.size, data, compressBound(m.size), &e.compressed);
    p = zipPut32(p, kZipLocalSignature);
    p = putHeaderFields(p, m, e);
    memcpy(p, m.name, name);
    p = data + e.compressed;
  }
  uint32_t directory = static_cast<uint32_t>(p - work);
  for (int32_t i = 0; ok && i < count; ++i) {
    const ZipWriteMember& m = members[i];
    size_t name = strlen(m.name);
    p = zipPut32(p, kZipCentralSignature);
    p = zipPut16(p, kVersion);  // made by
    p = putHeaderFields(p, m, entries[i]);
    p = zipPut16(p, 0);  // comment length
    p = zipPut16(p, 0);  // disk
    p = zipPut16(p, 0);  // internal attributes
    p = zipPut32(p, 0);  // external attributes
    p = zipPut32(p, entries[i].offset);
    memcpy(p, m.name, name);
    p += name;
  }
  // The archive is copied into an exactly sized block so the worst-case buffer can be freed. On
  // any failure the size stays 0 and null is returned.
  if (ok) {
    uint32_t directorySize = static_cast<uint32_t>(p - work) - directory;
    p = zipPut32(p, kZipEndSignature);
    p = zipPut16(p, 0);  // this disk
    p = zipPut16(p, 0);  // directory disk
    p = zipPut16(p, static_cast<uint32_t>(count));
    p = zipPut16(p, static_cast<uint32_t>(count));
    p = zipPut32(p, directorySize);
    p = zipPut32(p, directory);
    p = zipPut16(p, 0);  // comment length
    int32_t total = static_cast<int32_t>(p - work);
    if ((result = static_cast<uint8_t*>(pool_alloc(POOL_ZIPFILE, total)))) {
      memcpy(result, work, static_cast<size_t>(total));
      *size = total;
    }
  }
  pool_free(POOL_ZIPFILE, work, static_cast<int32_t>(worst));
  pool_free(POOL_ZIPFILE, entries, entriesSize);
  return result;
}

// Returns what file_writeAll returns, or 0 when the path is null or the archive cannot be built.
// The built copy is freed whether or not the write succeeds.
int32_t zip_writeArchive(const char* archiveFile, const ZipWriteMember* members, int32_t count) {
  if (!archiveFile) return 0;
  int32_t size = 0;
  uint8_t* archive = zip_buildArchive(members, count, &size);
  if (!archive) return 0;
  int32_t ok = file_writeAll(archiveFile, archive, size);
  zip_freeData(archive, size);
  return ok;
}
