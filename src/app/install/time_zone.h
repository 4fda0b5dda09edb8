#pragma once
// The time zone page: a table of the zones (their offsets from UTC) in which OK stores the zone under
// the cursor as the configuration's time offset. A page of the first-installation wizard; the main
// menu's settings open it too.
#include <cstdint>

#include "gui/tables/table.h"
#include "gui/tables/table_provider.h"
#include "gui/windows/dialog.h"

// The zones, west to east: their offsets in seconds.
int32_t timeZoneCount();
int32_t timeZoneOffset(int32_t index);
// The zone of an offset (the nearest one west of it), for the cursor at the start.
int32_t timeZoneIndexOf(int32_t offsetSeconds);

// One row per zone; column 0 is its text ("UTC+01:00").
class TimeZoneProvider : public TableDataProvider {
 public:
  ORB_CLASS(TimeZoneProvider, 138, TableDataProvider)
  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  TablePos first() override;
  bool hasNext(TablePos pos) override;
  TablePos next(TablePos pos) override;
  bool hasPrev(TablePos pos) override;
  TablePos prev(TablePos pos) override;
};

// The zone index of a row position.
int32_t timeZoneIndexAt(TablePos pos);

class TimeZoneDialog : public Dialog {
 public:
  ORB_CLASS(TimeZoneDialog, 113, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  Table* table = nullptr;
  TimeZoneProvider* provider = nullptr;
};
