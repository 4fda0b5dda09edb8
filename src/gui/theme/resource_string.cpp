#include "gui/theme/resource_string.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/pool.h"
#include "runtime/text/wstr.h"

namespace {

int32_t textBytes(const char16_t* text) { return (wstr_length(text) + 1) * int32_t(sizeof(char16_t)); }

void freeText(char16_t* text) {
  if (text) pool_free(POOL_FTA_APPLICATION_RESOURCES, text, textBytes(text));
}

// A copy of units [first, first + count) with a terminating zero in pool 48, or null. A zero unit
// inside ends the copy there, so that the block's size is always what its text length says.
char16_t* copyUnits(const char16_t* first, int32_t count) {
  count = int32_t(std::find(first, first + count, u'\0') - first);
  auto* copy = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_RESOURCES, (count + 1) * 2));
  if (!copy) return nullptr;
  std::memcpy(copy, first, size_t(count) * 2);
  copy[count] = 0;
  return copy;
}

// A non-empty run of decimal digits below 2^31, or -1.
int64_t parseDecimal(const char16_t* first, const char16_t* last) {
  if (first == last) return -1;
  int64_t value = 0;
  for (const char16_t* p = first; p != last; ++p) {
    if (*p < u'0' || *p > u'9') return -1;
    value = value * 10 + (*p - u'0');
    if (value > INT32_MAX) return -1;
  }
  return value;
}

}  // namespace

void ResourceString::classDestroy(Object* self) {
  auto* s = static_cast<ResourceString*>(self);
  freeText(s->text);
  s->text = nullptr;
  for (char16_t* old : s->replaced) freeText(old);
  s->replaced.clear();
}

const char16_t* resStringText(const ResourceString* string) { return string ? string->text : nullptr; }

int resStringSetText(ResourceString* string, const char16_t* text) {
  if (!string) return 0;
  char16_t* copy = text ? copyUnits(text, wstr_length(text)) : nullptr;
  if (text && !copy) return 0;
  if (string->text) {
    try {
      string->replaced.push_back(string->text);
    } catch (const std::bad_alloc&) {
      freeText(copy);
      return 0;
    }
  }
  string->text = copy;
  return 1;
}

ResourceString* bundleReadLine(const uint8_t** cursor, const uint8_t* end) {
  if (!cursor || !*cursor || !end) return nullptr;
  const uint8_t* p = *cursor;
  auto unitsLeft = [&] { return end > p ? (end - p) / 2 : 0; };
  if (unitsLeft() == 0) return nullptr;

  // Copy up to the line end or the end of the entry; a 256th unit without a line end is refused.
  char16_t line[kStringLineMax];
  int32_t length = 0;
  while (unitsLeft() > 0) {
    char16_t u = char16_t(p[0] | p[1] << 8);
    p += 2;
    if (u == u'\r') {
      // CR LF, or a lone CR: only an LF belongs to the line end.
      if (unitsLeft() > 0 && p[0] == '\n' && p[1] == 0) p += 2;
      break;
    }
    if (u == u'\n') break;
    if (length == kStringLineMax) return nullptr;
    line[length++] = u;
  }

  // id "|" type "|" text, the text ending at the next "|" or the line end.
  const char16_t* first = line;
  const char16_t* last = line + length;
  const char16_t* bar1 = std::find(first, last, u'|');
  if (bar1 == last) return nullptr;
  const char16_t* bar2 = std::find(bar1 + 1, last, u'|');
  if (bar2 == last) return nullptr;
  const char16_t* textEnd = std::find(bar2 + 1, last, u'|');
  int64_t id = parseDecimal(first, bar1);
  if (id < 0 || parseDecimal(bar1 + 1, bar2) != kStringRecordType) return nullptr;

  ResourceString* string = object_create<ResourceString>();
  if (!string) return nullptr;
  string->serial = uint32_t(id);
  string->text = copyUnits(bar2 + 1, int32_t(textEnd - (bar2 + 1)));
  if (!string->text) {
    object_delete(string);
    return nullptr;
  }
  *cursor = p;
  return string;
}
