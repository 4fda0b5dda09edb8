/*
 * Row provider over a list of track names: a position encodes the row index plus one, so row 0 is
 * never a null position and null means no row. The table walks the rows through first, next and
 * prev and reads the number and name columns by position and offset.
 */
#include "app/menus/track_tables.h"

namespace {

TablePos posOf(size_t index) { return reinterpret_cast<TablePos>(index + 1); }

}  // namespace

// Undoes posOf: position 1 gives index 0, and null gives -1.
int32_t trackRowIndex(TablePos pos) { return pos ? int32_t(reinterpret_cast<intptr_t>(pos) - 1) : -1; }

int TrackRows::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const int32_t i = trackRowIndex(providerStep(this, pos, offset));
  if (i < 0 || column != kTrackColName) return 0;
  *out = names[size_t(i)].c_str();
  return 1;
}

int TrackRows::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const int32_t i = trackRowIndex(providerStep(this, pos, offset));
  if (i < 0 || column != kTrackColNumber) return 0;
  *out = i + 1;
  return 1;
}

TablePos TrackRows::first() { return names.empty() ? nullptr : posOf(0); }
bool TrackRows::hasNext(TablePos pos) {
  const int32_t i = trackRowIndex(pos);
  return i >= 0 && size_t(i) + 1 < names.size();
}
TablePos TrackRows::next(TablePos pos) { return hasNext(pos) ? posOf(size_t(trackRowIndex(pos)) + 1) : nullptr; }
bool TrackRows::hasPrev(TablePos pos) { return trackRowIndex(pos) > 0; }
// hasPrev is false on row 0, so stepping back from the first row gives null rather than a position
// for index -1.
TablePos TrackRows::prev(TablePos pos) { return hasPrev(pos) ? posOf(size_t(trackRowIndex(pos)) - 1) : nullptr; }
