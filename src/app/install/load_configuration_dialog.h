#pragma once
// The installations that can be loaded: the saved backup (with its date) and the factory settings
// (the default database), each only when its archive exists. OK on a row asks whether to replace
// the installation; yes loads it and tells how that went. EXIT closes the dialog.
#include <string>
#include <vector>

#include "gui/tables/table.h"
#include "gui/windows/dialog.h"

enum LoadColumn : int32_t { kLoadColumnName = 0, kLoadColumnDate = 1 };

struct LoadEntry {
  int32_t nameId;       // string id of the row's name
  const char* archive;  // receiver path of the archive
  int64_t time;         // its time of change
};

class LoadConfigurationProvider : public TableDataProvider {
 public:
  ORB_CLASS(LoadConfigurationProvider, 123, TableDataProvider)
  static int classInit(Object* self, void* argument);  // lists the archives that exist
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  TablePos first() override;
  bool hasNext(TablePos pos) override;
  TablePos next(TablePos pos) override;
  bool hasPrev(TablePos pos) override;
  TablePos prev(TablePos pos) override;

  std::vector<LoadEntry>* entries = nullptr;  // a position is the entry's index + 1
  std::u16string* cell = nullptr;
};

class LoadConfigurationDialog : public Dialog {
 public:
  ORB_CLASS(LoadConfigurationDialog, 122, Dialog)
  // Attaches the dialog hidden; fails when there is nothing to load.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  Table* table = nullptr;
  LoadConfigurationProvider* provider = nullptr;
};

LoadConfigurationDialog* loadConfigurationNew();
// The entry of a table position, or null.
const LoadEntry* loadEntryAt(LoadConfigurationProvider* provider, TablePos pos);
