#pragma once
// The data behind a table: a provider walks row positions and gives cell values by column, and keeps
// the pending edits of its rows (copy-on-write) in a change map until the screen commits or cancels.
// Everything here runs on the event task under the toolkit lock; providers are not shared.
#include <cstdint>

#include "runtime/object.h"

class Map;
class List;

// An opaque row handle; null is none.
using TablePos = void*;

enum TableChangeType : int32_t { kChangeModified = 0, kChangeAdded = 1, kChangeDeleted = 2 };

// One pending change: a counted reference to the changed record (the copy, the added record, or the
// record deleted), the record id and the type. Destroying the change releases its reference.
class TableDataChange : public Object {
 public:
  ORB_CLASS(TableDataChange, 72, Object)
  static void classDestroy(Object* self);

  Reference* record = nullptr;  // null only for a deleted record whose row held no Reference
  int32_t type = kChangeModified;
};
// The change takes over `record` (a Reference); its serial word becomes the id.
TableDataChange* tableChangeNew(Reference* record, uint32_t id, int32_t type);

class TableDataProvider : public Object {
 public:
  ORB_CLASS(TableDataProvider, 73, Object)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // empties and destroys the change map

  // The fifteen slots. `offset` counts further rows from `pos`; `column` is the provider's column id.
  // Every slot returns 1 done, 0 not done, unless it gives a position or a flag.
  virtual int getValue(TablePos, int32_t /*offset*/, int32_t /*column*/, const void** /*out*/) { return 0; }
  virtual int getNumber(TablePos, int32_t, int32_t, int32_t* /*out*/) { return 0; }
  virtual int setText(TablePos, int32_t, int32_t, const char* /*utf8*/) { return 0; }
  virtual int setNumber(TablePos, int32_t, int32_t, int32_t /*value*/) { return 0; }
  virtual int cellSpare(TablePos, int32_t, int32_t) { return 0; }  // unused by every screen
  virtual int getRecord(TablePos, int32_t, Object** /*out*/) { return 0; }
  // A new private copy of the row's record (the caller owns it); 0 for a provider that cannot copy.
  virtual int copyRecord(TablePos, int32_t, Object** /*out*/) { return 0; }
  virtual TablePos first() { return nullptr; }
  virtual bool hasNext(TablePos) { return false; }
  virtual TablePos next(TablePos) { return nullptr; }
  virtual bool hasPrev(TablePos) { return false; }
  virtual TablePos prev(TablePos) { return nullptr; }
  // Writes one change to the data store: type 0 update, 1 add, 2 delete. `record` is the change's
  // counted Reference to the record.
  virtual int commitChange(uint32_t /*id*/, Object* /*record*/, int32_t /*type*/) { return 0; }
  // Inserts a row holding the reference (taken over on success) `offset` rows after the position; a
  // null position appends.
  virtual int insert(TablePos, int32_t /*offset*/, Reference* /*record*/) { return 0; }
  // Removes the row `offset` rows after the position and releases its reference.
  virtual int remove(TablePos, int32_t /*offset*/) { return 0; }
  // A new counted Reference sharing the row's hold on its record (the deleted-change keeps the record
  // alive with it); null when the row holds no Reference.
  virtual Reference* shareRecord(TablePos, int32_t /*offset*/) { return nullptr; }
  // After the commitChange calls of one commit (ok: every one succeeded): a store provider saves
  // here, or undoes what it applied; the commit's result.
  virtual int commitFinish(int ok) { return ok; }

  TablePos anchor = nullptr;  // the first row of the table's page
  Map* changes = nullptr;     // record id -> TableDataChange, ascending id
};

// The position `offset` rows after `pos` (null when the rows end first).
TablePos providerStep(TableDataProvider* p, TablePos pos, int32_t offset);
// The record id of a row (its serial word); 0 when the provider has no record there.
uint32_t providerRecordId(TableDataProvider* p, TablePos pos);
// The pending change of a record id, or null.
TableDataChange* providerChange(TableDataProvider* p, uint32_t id);
// Puts a change in the map under its id, destroying any earlier change of that id; 0 (the change
// destroyed) when out of memory.
int providerPutChange(TableDataProvider* p, TableDataChange* change);
// Removes and destroys the change of an id; 0 when there is none.
int providerDropChange(TableDataProvider* p, uint32_t id);
// Destroys every pending change.
void providerDiscardChanges(TableDataProvider* p);
int providerChangeCount(TableDataProvider* p);
// The first position whose record has the id, or null.
TablePos providerFindId(TableDataProvider* p, uint32_t id);

// The common provider: the rows are a linked list of References to records (taken over), positions
// its nodes. Cell slots are the screen's (a subclass); a record kind with a codec can be copied.
class ListTableProvider : public TableDataProvider {
 public:
  ORB_CLASS(ListTableProvider, 246, TableDataProvider)
  static int classInit(Object* self, void* argument);  // the argument, when given: a List to take over
  static void classDestroy(Object* self);              // destroys the rows

  int getRecord(TablePos pos, int32_t offset, Object** out) override;
  TablePos first() override;
  bool hasNext(TablePos pos) override;
  TablePos next(TablePos pos) override;
  bool hasPrev(TablePos pos) override;
  TablePos prev(TablePos pos) override;
  int insert(TablePos pos, int32_t offset, Reference* record) override;
  int remove(TablePos pos, int32_t offset) override;
  Reference* shareRecord(TablePos pos, int32_t offset) override;

  List* rows = nullptr;
};
// Replaces the rows by the values of `list` (its References are taken over, the list destroyed);
// the anchor becomes the first row. Pending changes stay.
void listProviderSetRows(ListTableProvider* p, List* list);
