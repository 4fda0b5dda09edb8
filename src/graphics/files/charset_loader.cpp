/*
 * Supplies the text module's character tables either from the inner archive nested in the resource
 * archive or from a loose file in a host folder. Both loaders fill dst and return the size only
 * when dst is given and capacity equals the table's size. Otherwise they return the size found, so
 * a caller can ask for the size first and then call again with a buffer of exactly that size. A
 * result of -1 means the table was not found or could not be read.
 */
#include "graphics/files/charset_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/files/zip.h"
#include "runtime/text/charset_tables.h"

// The whole inner archive is inflated anew on every call and freed before returning.
int32_t charset_loadFromResources(const char* member, void* dst, int32_t capacity) {
  if (!member) return -1;
  int32_t innerSize = 0;
  uint8_t* inner = zip_loadNested(kCharsetArchive, &innerSize);
  if (!inner) return -1;
  int32_t result = -1;
  ZipCursor cursor = zip_cursor(inner, innerSize);
  while (ZipMember* m = zip_nextMember(&cursor)) {
    // Empty members never match, so an empty entry with the requested name is passed over and the
    // walk goes on.
    bool match = m->uncompressedSize > 0 && std::strcmp(m->name, member) == 0;
    if (match) {
      if (static_cast<int64_t>(m->uncompressedSize) == capacity && dst) {
        if (uint8_t* data = zip_inflateMember(m)) {
          std::memcpy(dst, data, static_cast<size_t>(capacity));
          zip_freeData(data, capacity);
          result = capacity;
        }
      } else {
        // A size above INT32_MAX is clamped rather than cast, so it cannot turn negative and read
        // as failure.
        result = m->uncompressedSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(m->uncompressedSize);
      }
    }
    zip_freeMember(m);
    // The record is freed before the break, so a match leaks nothing.
    if (match) break;
  }
  zip_freeData(inner, innerSize);
  return result;
}

int32_t charset_loadFromFolder(const char* folder, const char* member, void* dst, int32_t capacity) {
  if (!folder || !member) return -1;
  const char* slash = std::strrchr(member, '/');
  // Only the last part of the member name is used: folder "t" and member "a/b.bin" open "t/b.bin".
  const std::string path = std::string(folder) + "/" + (slash ? slash + 1 : member);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  auto size = static_cast<int32_t>(std::ftell(f));
  std::fseek(f, 0, SEEK_SET);
  // A read is tried only when the sizes match; a short read turns the result into -1.
  if (size == capacity && dst && std::fread(dst, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size))
    size = -1;
  std::fclose(f);
  return size;
}

void charset_useResourceArchive() { charset_setTableLoader(charset_loadFromResources); }
