#pragma once
// One text of a string bundle: a record whose serial word is its string id and whose text is a wide
// string copied into pool 48.
#include <cstdint>
#include <vector>

#include "runtime/object.h"
#include "runtime/pool_allocator.h"

class ResourceString : public Object {
 public:
  ORB_CLASS(ResourceString, 65, Object)
  char16_t* text = nullptr;
  // Texts replaced by resStringSetText: kept until the string goes, because callers may still hold
  // them (a label keeps the pointer it was given).
  std::vector<char16_t*, PoolAllocator<char16_t*, POOL_FTA_APPLICATION_RESOURCES>> replaced;

  static void classDestroy(Object* self);
};

// The text of a string (null when it has none or `string` is null).
const char16_t* resStringText(const ResourceString* string);
// Replaces the text with a copy of `text` (null: no text). 1 on success, 0 when out of memory (the
// old text then stays).
int resStringSetText(ResourceString* string, const char16_t* text);

// The bundle line reader: reads one "id|65|text" line of 16-bit little-endian units at *cursor, never
// past `end`, and returns a new string with that id and text, moving the cursor past the line and its
// end (CR LF, LF or a lone CR; the end of the entry also ends the last line). None (null) at the end
// of the entry, for a line of 256 units or more, a line without the three fields, a type other than
// 65, or an id that is not a decimal number below 2^31: each of these ends the bundle.
constexpr int32_t kStringRecordType = 65;
constexpr int32_t kStringLineMax = 255;  // units before the line end
ResourceString* bundleReadLine(const uint8_t** cursor, const uint8_t* end);
