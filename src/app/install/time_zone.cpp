/*
 * A table lists fixed UTC offsets in ascending order, one row per zone, with row positions equal
 * to index + 1. The dialog opens with the cursor on the zone matching the stored configuration. OK
 * writes the zone under the cursor, in seconds, into a configuration copy and stores it. The index
 * helpers convert between offsets, zone indices and table positions.
 */
#include "app/install/time_zone.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/install/config_form.h"
#include "app/install/edit_form.h"
#include "gui/core/desktop.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"

namespace {

// Minutes east of UTC.
constexpr int16_t kZones[] = {-720, -660, -600, -540, -480, -420, -360, -300, -240, -210, -180, -120,
                              -60,  0,    60,   120,  180,  210,  240,  270,  300,  330,  345,  360,
                              390,  420,  480,  540,  570,  600,  660,  720,  780,  840};
// Derived from the array, so adding a zone needs no other change.
constexpr int32_t kZoneCount = int32_t(sizeof kZones / sizeof kZones[0]);
constexpr int32_t kRows = 8, kRowHeight = 32, kWidth = 300;

// Adding one keeps index 0 from becoming the null position, which means no row.
TablePos posOf(int32_t index) { return reinterpret_cast<TablePos>(intptr_t(index) + 1); }

const TableColumn kColumns[] = {{kWidth, kAlignCentre, kAlignCentre, kCellText, 0}};

// No row under the cursor, or a failed copy, stores nothing. For example, the zone at 60 minutes
// stores 3600 seconds.
bool accept(Dialog* d) {
  auto* z = static_cast<TimeZoneDialog*>(d);
  const int32_t index = timeZoneIndexAt(tableRowPos(z->table, z->table->cursor));
  if (index < 0) return false;
  Configuration* copy = configCopy();
  if (!copy) return false;
  setTimeOffsetSeconds(copy, timeZoneOffset(index));
  return configFormStore(copy) == 1;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

int32_t timeZoneCount() { return kZoneCount; }
// An index out of range gives 0.
int32_t timeZoneOffset(int32_t index) { return index >= 0 && index < kZoneCount ? kZones[index] * 60 : 0; }
// Relies on the ascending order: it keeps the last zone at or below the offset. For example, 5000
// s passes 3600 but not 7200, giving index 14 (UTC+01:00). Offsets below every zone give index 0.
int32_t timeZoneIndexOf(int32_t offsetSeconds) {
  int32_t found = 0;
  for (int32_t i = 0; i < kZoneCount; i++)
    if (kZones[i] * 60 <= offsetSeconds) found = i;
  return found;
}
int32_t timeZoneIndexAt(TablePos pos) {
  // The inverse of posOf; null and out-of-range positions give -1.
  const intptr_t index = reinterpret_cast<intptr_t>(pos) - 1;
  return index >= 0 && index < kZoneCount ? int32_t(index) : -1;
}

int TimeZoneProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const int32_t index = timeZoneIndexAt(providerStep(this, pos, offset));
  // Only column 0 exists.
  if (index < 0 || column != 0) return 0;
  // Each zone's text lives as long as the program: a table may hold several at once.
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> all;
    for (int16_t minutes : kZones) {
      char buffer[16];
      // A negative offset is printed from its absolute value, so -210 becomes "UTC-03:30" and 345
      // becomes "UTC+05:45".
      std::snprintf(buffer, sizeof buffer, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                    std::abs(minutes) % 60);
      all.emplace_back(buffer, buffer + std::char_traits<char>::length(buffer));
    }
    return all;
  }();
  *out = texts[size_t(index)].c_str();
  return 1;
}
TablePos TimeZoneProvider::first() { return posOf(0); }
// False on the last zone and on an invalid position; hasPrev is likewise false on the first zone.
bool TimeZoneProvider::hasNext(TablePos pos) {
  return timeZoneIndexAt(pos) >= 0 && timeZoneIndexAt(pos) + 1 < kZoneCount;
}
TablePos TimeZoneProvider::next(TablePos pos) { return hasNext(pos) ? posOf(timeZoneIndexAt(pos) + 1) : nullptr; }
bool TimeZoneProvider::hasPrev(TablePos pos) { return timeZoneIndexAt(pos) > 0; }
TablePos TimeZoneProvider::prev(TablePos pos) { return hasPrev(pos) ? posOf(timeZoneIndexAt(pos) - 1) : nullptr; }

int TimeZoneDialog::classInit(Object* self, void*) {
  DialogRecord dialog;
  dialog.titleId = STR_WIZ_TIME_ZONE;
  dialog.width = kEditDialogWidth;
  dialog.height = 400;
  dialog.helpHeight = kEditHelpHeight;
  dialog.okCloses = 0;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<TimeZoneDialog*>(self);
  d->handleEvent = handleKeys;
  if (!(d->provider = object_create<TimeZoneProvider>())) return 0;
  if (!(d->table = tableNew(1, kColumns, kRows, kRowHeight))) return 0;
  dialogFitContent(d, kEditDialogWidth - 16, widgetRect(d->table).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->table, inner.x + (inner.width - widgetRect(d->table).width) / 2, inner.y + 4);
  // The provider must be attached before the cursor moves below.
  tableSetProvider(d->table, d->provider);
  containerSetFocusChild(d, d->table);
  RecordRef<Configuration> config = configGet();
  // The stored offset times 36 is compared with the zones' seconds. For example, 100 gives 3600,
  // which is UTC+01:00. Without a configuration the value 0 selects UTC+00:00.
  const int32_t start = timeZoneIndexOf(config ? int32_t(config->timeOffset) * 36 : 0);
  // The cursor starts on the first row and steps down once per zone.
  for (int32_t i = 0; i < start; i++) tableCursorDown(d->table);
  return 1;
}

void TimeZoneDialog::classDestroy(Object* self) {
  auto* d = static_cast<TimeZoneDialog*>(self);
  widgetDestroy(d->table);
  object_delete(d->provider);
  d->table = nullptr;
  d->provider = nullptr;
}
