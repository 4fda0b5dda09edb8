/*
 * Implements the repository-backed provider: initialisation opens the record kind and lists its
 * records as rows, commitChange applies each change to the stored set at once while keeping an
 * undo entry, and commitFinish saves and, on failure, replays the undo list. The store lock is
 * taken by the first commitChange and released by commitFinish or destruction. Each undo entry
 * holds a reference to the record stored before the change until it is released.
 */
#include "gui/tables/repository_provider.h"

#include "gui/tables/table_edit.h"
#include "store/records/record_kind.h"

int RepositoryTableProvider::classInit(Object* self, void* argument) {
  if (!argument || !object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* p = static_cast<RepositoryTableProvider*>(self);
  p->kind = static_cast<const RecordKind*>(argument);
  p->undo = new std::vector<Undo>();
  if (!kindOpen(*p->kind)) return 0;
  listProviderSetRows(p, repositoryListAll(p->kind->name, 0));
  return 1;
}

void RepositoryTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<RepositoryTableProvider*>(self);
  if (p->undo) {
    for (const Undo& u : *p->undo) reference_release(u.before);
    delete p->undo;
    p->undo = nullptr;
  }
  if (p->locked) storeUnlock();
  p->locked = false;
}

int RepositoryTableProvider::copyRecord(TablePos pos, int32_t offset, Object** out) {
  Object* record = nullptr;
  if (!getRecord(pos, offset, &record)) return 0;
  *out = kindCopyRecord(*kind, record);
  return *out != nullptr;
}

namespace {

// Removes the stored record of the id, if any.
void removeStored(const char* name, uint32_t id) {
  if (Reference* stored = repositoryGet(name, id)) {
    repositoryRemove(name, stored->target);
    reference_release(stored);
  }
}

// Stores a record that others hold too: the repository makes a reference of its own that shares
// the holder's count.
int addShared(const char* name, Reference* held) { return repositoryAdd(name, held); }

}  // namespace

int RepositoryTableProvider::commitChange(uint32_t id, Object* record, int32_t type) {
  if (!locked) {
    storeLock();
    locked = true;
  }
  const char* name = kind->name;
  Reference* held = object_as<Reference>(record);
  Reference* before = repositoryGet(name, id);
  const bool needsRecord = type != kChangeDeleted;
  // An add needs no stored record and a change or delete needs one; any change but a delete needs
  // a Reference whose record's serial equals id. Failing either releases the looked-up record and
  // reports 0.
  if ((type != kChangeAdded) != (before != nullptr) || (needsRecord && (!held || recordOf(held)->serial != id))) {
    reference_release(before);
    return 0;
  }
  // The undo entry takes over the reference from repositoryGet; commitFinish or classDestroy
  // releases it.
  undo->push_back({id, before});
  if (type != kChangeAdded) repositoryRemove(name, before->target);
  return type == kChangeDeleted || addShared(name, held);
}

int RepositoryTableProvider::commitFinish(int ok) {
  if (ok) ok = repositorySave(kind->name);
  // Undo runs newest first, so for two changes to one id the oldest stored record is put back last
  // and stays.
  for (auto u = undo->rbegin(); u != undo->rend(); ++u) {
    if (!ok) {
      removeStored(kind->name, u->id);
      if (u->before) addShared(kind->name, u->before);
    }
    reference_release(u->before);
  }
  undo->clear();
  if (locked) storeUnlock();
  locked = false;
  return ok;
}

void repositoryProviderReload(RepositoryTableProvider* p) {
  if (!p) return;
  listProviderSetRows(p, repositoryListAll(p->kind->name, 0));
  tableReapplyChanges(p);
}
