/*
 * Reads skin colour records from the resource archive. themeColorLoad opens the table with
 * themeColorRead as its reader when needed, copies one record's colours, and closes the table only
 * if it opened it.
 */
#include "gui/theme/theme_colour.h"

#include <cstring>

#include "gui/theme/resource_bundle.h"
#include "gui/theme/theme.h"
#include "store/records/record_kind.h"
#include "store/records/repository.h"

int ThemeColor::classInit(Object* self, void* argument) {
  if (argument) std::memcpy(static_cast<ThemeColor*>(self)->colours, argument, sizeof(colours));
  return 1;
}

Object* themeColorRead(RecordIn& in) {
  uint32_t id = 0;
  uint32_t colours[kThemeColours];
  // The size check comes first, so a short record fails before any header bytes are read, and no
  // object is created on failure.
  if (in.remaining() < kThemeColorRecordBytes || !readImageHeader(in, ThemeColor::kClassId, id)) return nullptr;
  for (uint32_t& c : colours)
    if (!in.u32(c)) return nullptr;
  ThemeColor* record = object_create<ThemeColor>(colours);
  if (record) record->serial = id;
  return recordFinish(in, record);
}

bool themeColorLoad(int32_t skin, uint32_t out[kThemeColours]) {
  // The table is opened for this copy only; someone else holding it open keeps it.
  const bool opened = !repositoryIsOpen(kSkinColoursTable);
  if (opened && !repositoryOpenFromArchive(kResourceArchive, kSkinColoursTable, themeColorRead, ThemeColor::kClassId))
    return false;
  bool found = false;
  if (Reference* ref = repositoryGet(kSkinColoursTable, uint32_t(skin))) {
    if (ThemeColor* record = object_as<ThemeColor>(ref)) {
      std::memcpy(out, record->colours, sizeof(record->colours));
      found = true;
    }
    reference_release(ref);
  }
  // Closed only if this call opened it, leaving another holder's open table as it was.
  if (opened) repositoryClose(kSkinColoursTable, 0);
  return found;
}
