#pragma once
// A string bundle: the texts of one menu language, read from the member code + "/StringBundle.dat" of
// the resource archive and keyed by string id. The English bundle is the fall-back of every other.
#include <cstdint>
#include <map>

#include "gui/theme/resource_string.h"
#include "runtime/object.h"
#include "runtime/pool_allocator.h"

constexpr const char* kResourceArchive = "data/resources.zip";

// What a bundle is built from: its language code and its member bytes, or, when `data` is null, the
// member code + "/StringBundle.dat" of the resource archive.
struct BundleSource {
  const char* code;
  const uint8_t* data;
  int32_t size;
};

class ResourceBundle : public Object {
 public:
  ORB_CLASS(ResourceBundle, 64, Object)
  char* code = nullptr;  // the language code, pool 47
  // by string id, the nodes charged to pool 48 with the texts
  std::map<uint32_t, ResourceString*, std::less<uint32_t>,
           PoolAllocator<std::pair<const uint32_t, ResourceString*>, POOL_FTA_APPLICATION_RESOURCES>>
      strings;

  // `argument` is a BundleSource. Fails when the member cannot be read.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
};

// A new bundle for a language code, or null when its member cannot be read from the archive.
ResourceBundle* bundleNew(const char* code);
// A new bundle read from member bytes (a 16-byte header, then lines), or null when they are shorter
// than the header. The first string of an id wins; a line the reader refuses ends the table.
ResourceBundle* bundleFromEntry(const char* code, const uint8_t* data, int32_t size);
void bundleDelete(ResourceBundle* bundle);
// The text of a string id in the bundle; the empty text (never null) when the bundle or the string
// is missing or the string has no text.
const char16_t* bundleLookup(const ResourceBundle* bundle, int32_t id);
