#pragma once
// Walking a list of References that the store handed out, then giving it back.
#include "store/containers/list.h"
#include "store/records/repository.h"

// Calls fn with the record of every value that is a T, then destroys the list and its References.
template <class T, class Fn>
void consumeRecords(List* list, Fn fn) {
  if (!list) return;
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    if (T* record = object_as<T>(recordOf(v))) fn(record);
  }
  clearAndDestroy(list);
  object_delete(list);
}
