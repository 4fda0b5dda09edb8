#pragma once
// The colour record of one skin, as stored in the table "skin/Colors" of the resource archive: the
// object header (class 78, size, record id = skin index) and the 57 colours, little-endian.
#include "gui/theme/colours.h"
#include "runtime/object.h"
#include "store/records/record_bytes.h"

class ThemeColor : public Object {
 public:
  ORB_CLASS(ThemeColor, 78, Object)
  // `argument`, when given, points to the 57 colours to copy.
  static int classInit(Object* self, void* argument);
  uint32_t colours[kThemeColours] = {};
};

constexpr int32_t kThemeColorRecordBytes = 8 + 4 * kThemeColours;  // 236

// A record read from the table; null (and the table ends there) when the bytes are short or of
// another class.
Object* themeColorRead(RecordIn& in);
// Copies the colours of the skin's record from the resource archive into `out`; false, `out`
// untouched, when the table or the record cannot be read.
bool themeColorLoad(int32_t skin, uint32_t out[kThemeColours]);
