#pragma once
// The rows a manager's filter lets through. A provider that filters keeps every row (pending copies and
// additions included) and walks only the rows it shows: its first/next/prev step over the others, so the
// table, its cursor and its paging see the filtered list while the changes stay whole. Rows are inserted
// exactly where asked (a copy right after its original), whatever the filter shows.
#include "gui/tables/table_provider.h"
#include "store/containers/list.h"
#include "store/records/repository.h"

// The record of a row of a list provider, whether shown or not.
inline Object* rowRecord(ListTableProvider* p, TablePos pos) {
  ListValue value = nullptr;
  return pos && valueAt(p->rows, static_cast<ListPos>(pos), &value) == 0 ? recordOf(value) : nullptr;
}

// From `pos` (itself included) on in one direction, the first row that `p->shows` lets through.
template <class P>
TablePos shownFrom(P* p, TablePos pos, bool forward) {
  while (pos && !p->shows(rowRecord(p, pos)))
    pos = forward ? p->ListTableProvider::next(pos) : p->ListTableProvider::prev(pos);
  return pos;
}

// A row inserted `offset` rows after `pos` counting every row (null, or past the last row: at the end).
inline int insertRow(ListTableProvider* p, TablePos pos, int32_t offset, Reference* record) {
  if (!record) return 0;
  for (; pos && offset > 0; offset--) pos = p->ListTableProvider::next(pos);
  return (pos ? insertBefore(p->rows, static_cast<ListPos>(pos), record) : append(p->rows, record)) == 0;
}

// The walking slots of a provider class with `bool shows(const Object* record) const`.
#define ORB_SHOWN_ROWS                                                                                                 \
  TablePos first() override { return shownFrom(this, ListTableProvider::first(), true); }                              \
  TablePos next(TablePos pos) override { return pos ? shownFrom(this, ListTableProvider::next(pos), true) : nullptr; } \
  TablePos prev(TablePos pos) override {                                                                               \
    return pos ? shownFrom(this, ListTableProvider::prev(pos), false) : nullptr;                                       \
  }                                                                                                                    \
  bool hasNext(TablePos pos) override { return next(pos) != nullptr; }                                                 \
  bool hasPrev(TablePos pos) override { return prev(pos) != nullptr; }                                                 \
  int insert(TablePos pos, int32_t offset, Reference* record) override { return insertRow(this, pos, offset, record); }
