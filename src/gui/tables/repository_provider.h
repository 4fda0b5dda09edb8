#pragma once
// A provider over every record of one repository (a record kind with a codec): rows in id order,
// private copies made through the kind's writer and reader, and a commit that goes to the store as
// one step: every change is applied under the store lock and the file saved whole (temporary file
// and rename); when a change or the save fails, the changes already applied are undone, the file is
// left as it was, and the commit reports 0. Screens derive from it and add their cell slots.
#include <vector>

#include "gui/tables/table_provider.h"

struct RecordKind;

class RepositoryTableProvider : public ListTableProvider {
 public:
  ORB_CLASS(RepositoryTableProvider, 247, ListTableProvider)
  // The argument points to the RecordKind; the kind is opened and its records listed.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // gives back a commit's undo records

  int copyRecord(TablePos pos, int32_t offset, Object** out) override;
  int commitChange(uint32_t id, Object* record, int32_t type) override;
  int commitFinish(int ok) override;

  struct Undo {
    uint32_t id;
    Reference* before;  // the stored record before the change, or null (added)
  };
  const RecordKind* kind = nullptr;
  std::vector<Undo>* undo = nullptr;
  bool locked = false;
};

// Lists the repository's records again and re-applies the pending changes.
void repositoryProviderReload(RepositoryTableProvider* p);
