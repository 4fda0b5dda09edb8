/*
 * Keeps the record of pending edits that every TableDataProvider shares: a map of TableDataChange
 * objects keyed by record id, each owning one counted Reference to its record. Putting a change
 * for an id destroys the earlier one, so the map holds at most one change per id. Positions are
 * opaque TablePos values that providerStep and providerFindId walk with hasNext and next.
 * ListTableProvider implements the provider over a linked list whose values are the rows'
 * References.
 */
#include "gui/tables/table_provider.h"

#include "store/containers/linked_list.h"
#include "store/containers/list.h"
#include "store/containers/map.h"
#include "store/records/repository.h"

// The change owns its one reference, and it is released with the change.
void TableDataChange::classDestroy(Object* self) {
  auto* c = static_cast<TableDataChange*>(self);
  reference_release(c->record);
  c->record = nullptr;
}

TableDataChange* tableChangeNew(Reference* record, uint32_t id, int32_t type) {
  TableDataChange* c = object_create<TableDataChange>();
  if (!c) return nullptr;
  c->record = record;
  c->serial = id;
  c->type = type;
  return c;
}

int TableDataProvider::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* p = static_cast<TableDataProvider*>(self);
  // Ids are used as int32_t keys with an integer comparison. Initialisation fails when the map
  // cannot be made.
  p->changes = mapNew(mapCompareInt);
  return p->changes != nullptr;
}

void TableDataProvider::classDestroy(Object* self) {
  auto* p = static_cast<TableDataProvider*>(self);
  if (!p->changes) return;
  // Destroying the changes first releases each record reference before the map itself goes.
  providerDiscardChanges(p);
  object_delete(p->changes);
  p->changes = nullptr;
}

// Moves offset rows forward and gives null once it runs past the last row. For example, offset 5
// from the first of 3 rows gives null. An offset of 0 or less returns pos unchanged.
TablePos providerStep(TableDataProvider* p, TablePos pos, int32_t offset) {
  for (; pos && offset > 0; offset--) pos = p->hasNext(pos) ? p->next(pos) : nullptr;
  return pos;
}

// 0 both for a missing row and for a row without a record.
uint32_t providerRecordId(TableDataProvider* p, TablePos pos) {
  Object* record = nullptr;
  if (!p || !pos || !p->getRecord(pos, 0, &record) || !record) return 0;
  return record->serial;
}

TableDataChange* providerChange(TableDataProvider* p, uint32_t id) {
  if (!p || !p->changes) return nullptr;
  MapNode* node = mapFindInt(p->changes, int32_t(id));
  return node ? static_cast<TableDataChange*>(node->value) : nullptr;
}

int providerDropChange(TableDataProvider* p, uint32_t id) {
  TableDataChange* c = providerChange(p, id);
  if (!c) return 0;
  mapRemoveInt(p->changes, int32_t(id));
  object_delete(c);
  return 1;
}

// Takes the change over in every case: on failure it is destroyed, and on success it replaces and
// destroys any earlier change for the same id.
int providerPutChange(TableDataProvider* p, TableDataChange* change) {
  if (!p || !p->changes || !change) {
    object_delete(change);
    return 0;
  }
  providerDropChange(p, change->serial);
  if (mapInsertInt(p->changes, int32_t(change->serial), change) != 0) {
    object_delete(change);
    return 0;
  }
  return 1;
}

void providerDiscardChanges(TableDataProvider* p) {
  if (p && p->changes) mapClearDestroy(p->changes);
}

int providerChangeCount(TableDataProvider* p) { return p && p->changes ? mapCount(p->changes) : 0; }

TablePos providerFindId(TableDataProvider* p, uint32_t id) {
  if (!p) return nullptr;
  // A linear walk from the first row that returns the first row with the id.
  for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr)
    if (providerRecordId(p, pos) == id) return pos;
  return nullptr;
}

// --- ListTableProvider ---

namespace {
ListPos listPos(TablePos pos) { return static_cast<ListPos>(pos); }
}  // namespace

int ListTableProvider::classInit(Object* self, void* argument) {
  // The base class gets no argument, because here the argument is the list of rows to take over.
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* p = static_cast<ListTableProvider*>(self);
  p->rows = linkedListNew();
  if (!p->rows) return 0;
  setReleasesValues(p->rows, true);
  if (argument) listProviderSetRows(p, static_cast<List*>(argument));
  return 1;
}

void ListTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<ListTableProvider*>(self);
  if (p->rows) {
    clearAndDestroy(p->rows);
    object_delete(p->rows);
    p->rows = nullptr;
  }
}

// Takes the list over: its values move into the rows, and any value that fails to append is
// deleted. The emptied list is then deleted. The old rows are destroyed first, and the anchor
// returns to the first row.
void listProviderSetRows(ListTableProvider* p, List* list) {
  if (!p) return;
  clearAndDestroy(p->rows);
  if (list) {
    ListValue value = nullptr;
    for (ListPos pos = firstPos(list); pos; pos = nextPos(list, pos))
      if (valueAt(list, pos, &value) == 0 && append(p->rows, value) != 0) object_delete(static_cast<Object*>(value));
    clear(list);
    object_delete(list);
  }
  p->anchor = p->first();
}

int ListTableProvider::getRecord(TablePos pos, int32_t offset, Object** out) {
  pos = providerStep(this, pos, offset);
  ListValue value = nullptr;
  if (!pos || valueAt(rows, listPos(pos), &value) != 0) return 0;
  *out = recordOf(value);
  return *out != nullptr;
}

TablePos ListTableProvider::first() { return firstPos(rows); }
bool ListTableProvider::hasNext(TablePos pos) { return pos && ::hasNext(rows, listPos(pos)); }
TablePos ListTableProvider::next(TablePos pos) { return pos ? nextPos(rows, listPos(pos)) : nullptr; }
bool ListTableProvider::hasPrev(TablePos pos) { return pos && ::hasPrev(rows, listPos(pos)); }
TablePos ListTableProvider::prev(TablePos pos) { return pos ? prevPos(rows, listPos(pos)) : nullptr; }

int ListTableProvider::insert(TablePos pos, int32_t offset, Reference* record) {
  if (!record) return 0;
  // A null position appends whatever the offset. A position stepped past the last row also
  // appends.
  if (!pos) return append(rows, record) == 0;
  pos = providerStep(this, pos, offset);
  // Past the last row counts as the end.
  return (pos ? insertBefore(rows, listPos(pos), record) : append(rows, record)) == 0;
}

int ListTableProvider::remove(TablePos pos, int32_t offset) {
  pos = providerStep(this, pos, offset);
  ListValue value = nullptr;
  if (!pos || valueAt(rows, listPos(pos), &value) != 0 || removeAt(rows, listPos(pos)) != 0) return 0;
  object_delete(static_cast<Object*>(value));
  return 1;
}

Reference* ListTableProvider::shareRecord(TablePos pos, int32_t offset) {
  pos = providerStep(this, pos, offset);
  ListValue value = nullptr;
  if (!pos || valueAt(rows, listPos(pos), &value) != 0) return nullptr;
  // The new reference shares the row's count. A row value that is not a Reference gives null.
  Reference* held = object_as<Reference>(static_cast<Object*>(value));
  return held ? reference_new(held) : nullptr;
}
