/*
 * Maps a RecordKind's fields onto repository calls, holding the store lock across each multi-step
 * sequence so other threads never see a repository between steps. Every open path describes the
 * kind first, so the repository picks up its check and index; the restore and bytes paths close
 * any open repository before reopening it.
 */
#include "store/records/record_kind.h"

Object* kindCopyRecord(const RecordKind& kind, const Object* record) {
  // A copy is a round trip: the record is written, then read back by the newest reader,
  // versions[0] for a versioned kind.
  RecordReader reader = kind.versions ? kind.versions[0].reader : kind.reader;
  if (!record || !reader || !kind.writer) return nullptr;
  RecordOut out;
  if (!kind.writer(out, record)) return nullptr;
  RecordIn in(out.data().data(), out.data().data() + out.size());
  return reader(in);
}

void kindDescribe(const RecordKind& kind) {
  repositoryDescribe(kind.name, {kind.versions, kind.reader, kind.classId, kind.check, kind.index});
}

int kindOpen(const RecordKind& kind) {
  storeLock();
  int result = repositoryIsOpen(kind.name);
  if (!result) {
    kindDescribe(kind);
    result = kind.versions ? repositoryOpenVersioned(kind.name, kind.versions, kind.writer, kind.classId)
                           : repositoryOpen(kind.name, kind.reader, kind.writer, kind.classId);
    if (result && kind.afterOpen) kind.afterOpen();
  }
  storeUnlock();
  return result;
}

int kindOpenAfterRestore(const RecordKind& kind, const char* archivePath) {
  storeLock();
  kindDescribe(kind);
  // Closing first makes the reopen below load the restored file; if the restore fails, kindOpen
  // still opens whatever file was there.
  repositoryClose(kind.name, 0);
  repositoryRestore(archivePath, kind.name);
  // kindOpen takes the store lock again, which the recursive mutex allows.
  int result = kindOpen(kind);
  if (result && kind.afterRestore) kind.afterRestore();
  storeUnlock();
  return result;
}

int kindOpenWithBytes(const RecordKind& kind, const std::vector<uint8_t>& bytes) {
  storeLock();
  kindDescribe(kind);
  repositoryClose(kind.name, 0);
  int result = repositoryOpenWithBytes(kind.name, kind.versions, kind.reader, kind.writer, kind.classId, bytes);
  if (result && kind.afterOpen) kind.afterOpen();
  storeUnlock();
  return result;
}

int kindClose(const RecordKind& kind, int deleteFile) { return repositoryClose(kind.name, deleteFile); }

int kindSave(const RecordKind& kind) { return kindOpen(kind) && repositorySave(kind.name); }

void writeImageHeader(RecordOut& out, ClassId classId, uint16_t size, uint32_t id) {
  out.u16(classId);
  out.u16(size);
  out.u32(id);
}

bool readImageHeader(RecordIn& in, ClassId classId, uint32_t& id) {
  uint16_t cls = 0, size = 0;
  // The size field is read past but not compared.
  if (!in.u16(cls) || !in.u16(size) || !in.u32(id)) return false;
  return cls == classId;
}

Object* recordFinish(RecordIn& in, Object* record) {
  if (in.failed() || !record) {
    object_delete(record);
    return nullptr;
  }
  return record;
}
