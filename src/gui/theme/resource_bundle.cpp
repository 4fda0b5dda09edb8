/*
 * Builds string bundles from a member of the resource archive, or from bytes the caller gives, and
 * looks their texts up by id. classInit copies the language code into pool memory, then either
 * parses the given bytes or finds code + "/StringBundle.dat" in the archive and parses that;
 * readEntry skips the record header and hands each line to bundleReadLine until it returns null.
 * classDestroy deletes every string and frees the code with the size it was allocated with.
 */
#include "gui/theme/resource_bundle.h"

#include <cstring>
#include <new>
#include <string>

#include "graphics/files/zip.h"
#include "runtime/pool.h"

namespace {

constexpr int32_t kRecordFileHeader = 16;

// The inflated member `name` (exact, case-sensitive, non-empty) of an archive buffer, or null.
uint8_t* memberNamed(const uint8_t* archive, int32_t archiveSize, const std::string& name, int32_t* size) {
  ZipCursor cursor = zip_cursor(archive, archiveSize);
  while (ZipMember* m = zip_nextMember(&cursor)) {
    uint8_t* data = nullptr;
    // Only a non-empty member with exactly this name matches; the first match ends the search,
    // even when inflating it fails.
    bool found = m->uncompressedSize > 0 && name == m->name;
    if (found && (data = zip_inflateMember(m))) *size = int32_t(m->uncompressedSize);
    zip_freeMember(m);
    if (found) return data;
  }
  return nullptr;
}

// The member of the resource archive, which is nested (its first member is the archive of the
// resources); a flat archive is read as it is.
uint8_t* resourceMember(const std::string& name, int32_t* size) {
  int32_t archiveSize = 0;
  uint8_t* archive = zip_loadNested(kResourceArchive, &archiveSize);
  // When the nested load gives data that does not start with the zip local-header signature, the
  // archive is read again as a flat one.
  if (archive && (archiveSize < 4 || std::memcmp(archive, "PK\3\4", 4) != 0)) {
    zip_freeData(archive, archiveSize);
    archive = zip_loadArchive(kResourceArchive, &archiveSize);
  }
  if (!archive) return nullptr;
  uint8_t* data = memberNamed(archive, archiveSize, name, size);
  // The whole archive buffer is freed here; only the inflated member survives, and the caller
  // frees it with zip_freeData.
  zip_freeData(archive, archiveSize);
  return data;
}

// Reads the strings of a member into the bundle; 0 when it is shorter than its header. Running out of
// memory ends the table like a bad line.
int readEntry(ResourceBundle* bundle, const uint8_t* data, int32_t size) {
  if (!data || size < kRecordFileHeader) return 0;
  const uint8_t* cursor = data + kRecordFileHeader;
  while (ResourceString* string = bundleReadLine(&cursor, data + size)) {
    bool added = false;
    try {
      // A second string with an id already present is deleted, so the first one wins.
      added = bundle->strings.emplace(string->serial, string).second;
    } catch (const std::bad_alloc&) {
      object_delete(string);
      break;
    }
    if (!added) object_delete(string);
  }
  // Success even when a bad line or lack of memory stopped the table early.
  return 1;
}

}  // namespace

int ResourceBundle::classInit(Object* self, void* argument) {
  auto* source = static_cast<const BundleSource*>(argument);
  // A null source or code fails after the parent part has been set up.
  if (!object_initAsParent(self, nullptr, kClassId) || !source || !source->code) return 0;
  auto* bundle = static_cast<ResourceBundle*>(self);
  int32_t length = int32_t(std::strlen(source->code));
  bundle->code = static_cast<char*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, length + 1));
  if (!bundle->code) return 0;
  std::memcpy(bundle->code, source->code, size_t(length) + 1);
  if (source->data) return readEntry(bundle, source->data, source->size);

  int32_t size = 0;
  uint8_t* data = resourceMember(std::string(source->code) + "/StringBundle.dat", &size);
  int ok = readEntry(bundle, data, size);
  if (data) zip_freeData(data, size);
  return ok;
}

void ResourceBundle::classDestroy(Object* self) {
  auto* bundle = static_cast<ResourceBundle*>(self);
  for (auto& [id, string] : bundle->strings) object_delete(string);
  bundle->strings.clear();
  // Frees strlen + 1 bytes, the size classInit allocated.
  if (bundle->code) pool_free(POOL_FTA_APPLICATION_ARRAY, bundle->code, int32_t(std::strlen(bundle->code)) + 1);
  bundle->code = nullptr;
}

ResourceBundle* bundleNew(const char* code) {
  BundleSource source{code, nullptr, 0};
  return code ? object_create<ResourceBundle>(&source) : nullptr;
}

ResourceBundle* bundleFromEntry(const char* code, const uint8_t* data, int32_t size) {
  BundleSource source{code, data, size};
  return code && data ? object_create<ResourceBundle>(&source) : nullptr;
}

void bundleDelete(ResourceBundle* bundle) { object_delete(bundle); }

const char16_t* bundleLookup(const ResourceBundle* bundle, int32_t id) {
  if (!bundle) return u"";
  auto it = bundle->strings.find(uint32_t(id));
  // An entry that is not a ResourceString reads as missing.
  if (it == bundle->strings.end() || !object_isA(it->second, ResourceString::kClassId)) return u"";
  const char16_t* text = resStringText(it->second);
  return text ? text : u"";
}
