#pragma once
// The disk manager of one store: its capacity and free space in a one-row table, and the reset
// (yellow) that stops every recording, waits for the volume, starts the storage layer again and
// refreshes the recordings screen that opened it. OK and EXIT close it; its help bar names both keys.
#include <cstdint>

#include "gui/tables/table.h"
#include "gui/tables/table_provider.h"
#include "gui/windows/dialog.h"

class HDDManTable : public Table {
 public:
  ORB_CLASS(HDDManTable, 102, Table)
};

// The one row: capacity (column 0) and free space (column 1) as "%.3f GB".
class HDDManTableProvider : public TableDataProvider {
 public:
  ORB_CLASS(HDDManTableProvider, 251, TableDataProvider)  // an id the fixed table leaves free
  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  TablePos first() override { return this; }

  std::u16string texts[2];
};

class HDDManager : public Dialog {
 public:
  ORB_CLASS(HDDManager, 101, Dialog)
  // The argument points to an HDDManagerRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // capacity and free space

  HDDManTable* table = nullptr;
  HDDManTableProvider* provider = nullptr;
  int32_t store = 0;
  uint32_t opener = 0;  // serial of the recordings screen
};

struct HDDManagerRecord {
  int32_t store = 0;
  uint32_t opener = 0;
};
// Opens the disk manager with its top left corner at x, y (0, 0: centred).
bool hddManagerOpen(int32_t store, uint32_t opener, int32_t x = 0, int32_t y = 0);
// "%.3f GB" of a megabyte count.
std::u16string hddGigabytes(int32_t megabytes);
// Reads the store's capacity and free space into the provider.
void hddManagerRead(HDDManager* m);
