#include "store/records/repository.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "graphics/files/file.h"
#include "store/containers/array.h"
#include "store/containers/key_cells.h"
#include "store/containers/linked_list.h"
#include "store/records/record_file.h"

namespace {

std::recursive_mutex g_lock;
Map* g_registry = nullptr;  // name -> Repository

using Guard = std::lock_guard<std::recursive_mutex>;

bool validArgs(const char* name, ClassId recordClass) {
  return name && *name && recordClass != 0 && recordClass != kNoClass;
}

Repository* find(const char* name) {
  if (!g_registry || !name) return nullptr;
  MapNode* node = mapFind(g_registry, name);
  return node ? static_cast<Repository*>(node->value) : nullptr;
}

uint32_t idOf(MapNode* node) { return static_cast<uint32_t>(node->intKey); }

// Inserts the record under its id. 1 inserted, 0 duplicate (the record is destroyed), -1 out of memory.
int insertRecord(Repository* repo, Object* record) {
  int32_t* cell = keyCellTake();
  Reference* ref = cell ? reference_new(record) : nullptr;
  if (!ref) {
    if (cell) keyCellRelease(cell);
    object_delete(record);
    return -1;
  }
  *cell = static_cast<int32_t>(record->serial);
  int result = mapInsert(repo->records, cell, ref);
  if (result == 0) return 1;
  keyCellRelease(cell);
  reference_release(ref);
  return result == 2 ? 0 : -1;
}

// A record from the reader, or null at a bad record; bad allocations count as bad records.
Object* readRecord(Repository* repo, RecordReader reader, RecordIn& in) {
  Object* record = nullptr;
  try {
    record = reader(in);
  } catch (const std::bad_alloc&) {
    record = nullptr;
  }
  if (record && !object_isA(record, repo->recordClass)) {
    object_delete(record);
    record = nullptr;
  }
  return record;
}

void headerOf(const uint8_t* p, uint32_t header[4]) {
  RecordIn in(p, p + kRecordHeaderSize);
  for (int i = 0; i < 4; ++i) in.u32(header[i]);
}

bool writeFresh(Repository* repo, const std::string& path) {
  RecordOut out;
  for (uint32_t word : repo->header) out.u32(word);
  return file_writeAll(path.c_str(), out.data().data(), static_cast<int32_t>(out.size())) == 1;
}

const RecordVersion* versionFor(const RecordVersion* table, const uint32_t header[4]) {
  if (header[0] || header[1] || header[2]) return nullptr;
  for (const RecordVersion* v = table; v->reader; ++v)
    if (v->version == header[3]) return v;
  return nullptr;
}

// Loads the record file into a fresh map. false only when memory runs out.
bool loadFile(Repository* repo) {
  if (repo->records)
    mapClearDestroy(repo->records);
  else if (!(repo->records = mapNew(&mapCompareInt)))
    return false;
  repo->keepOriginal = false;
  std::string path = repositoryPath(repo->name.c_str());
  recordFileRemoveStale(path);
  std::vector<uint8_t> bytes;
  bool exists;
  bool readable = recordFileRead(path, bytes, exists);
  if (repo->versions) repo->header[3] = repo->versions[0].version;
  RecordReader reader = repo->reader;
  const char* problem = nullptr;
  if (exists && !readable)
    problem = "cannot be read";
  else if (exists && bytes.size() < kRecordHeaderSize)
    problem = "shorter than its header";
  if (!problem && exists) {
    uint32_t header[4];
    headerOf(bytes.data(), header);
    if (repo->versions) {
      const RecordVersion* v = versionFor(repo->versions, header);
      if (v)
        reader = v->reader;
      else
        problem = "header of no known version";
    } else {
      for (int i = 0; i < 4; ++i) repo->header[i] = header[i];
    }
  }
  if (problem) recordFileSetAside(path, problem);
  if (problem || !exists) {
    // A fresh file says the current version, so the next start reads it with the right reader.
    writeFresh(repo, path);
    return true;
  }
  RecordIn in(bytes.data() + kRecordHeaderSize, bytes.data() + bytes.size());
  while (!in.atEnd()) {
    int64_t at = in.offset() + kRecordHeaderSize;
    Object* record = readRecord(repo, reader, in);
    if (!record) {
      printf("\n\t[REPOSITORY] %s: bad record at offset %lld, the rest is kept aside at the next save\n", path.c_str(),
             static_cast<long long>(at));
      repo->keepOriginal = true;
      break;
    }
    if (insertRecord(repo, record) < 0) return false;
  }
  return true;
}

Repository* create(const char* name, ClassId recordClass) {
  Repository* repo = object_create<Repository>();
  if (!repo) return nullptr;
  try {
    repo->name = name;
  } catch (const std::bad_alloc&) {
    object_delete(repo);
    return nullptr;
  }
  repo->recordClass = recordClass;
  return repo;
}

bool registerRepository(Repository* repo) {
  if (!g_registry && !(g_registry = mapNew(&mapCompareString))) return false;
  return mapInsert(g_registry, const_cast<char*>(repo->name.c_str()), repo) == 0;
}

int openWith(Repository* repo) {
  if (!loadFile(repo) || !registerRepository(repo)) {
    object_delete(repo);
    return 0;
  }
  return 1;
}

}  // namespace

void Repository::classDestroy(Object* self) {
  auto* repo = static_cast<Repository*>(self);
  if (repo->records) {
    mapClearDestroy(repo->records);
    object_delete(repo->records);
    repo->records = nullptr;
  }
}

std::string repositoryPath(const char* name) { return std::string("data/") + (name ? name : "") + ".dat"; }

Object* recordOf(void* value) {
  auto* object = static_cast<Object*>(value);
  if (object && object->classId == Reference::kClassId) return static_cast<Reference*>(object)->target;
  return object;
}

void storeLock() { g_lock.lock(); }
void storeUnlock() { g_lock.unlock(); }
bool storeTryLock() { return g_lock.try_lock(); }

int repositoryOpen(const char* name, RecordReader reader, RecordWriter writer, ClassId recordClass) {
  Guard guard(g_lock);
  if (!validArgs(name, recordClass) || !reader || !writer || find(name)) return 0;
  Repository* repo = create(name, recordClass);
  if (!repo) return 0;
  repo->reader = reader;
  repo->writer = writer;
  return openWith(repo);
}

int repositoryOpenVersioned(const char* name, const RecordVersion* versions, RecordWriter writer, ClassId recordClass) {
  Guard guard(g_lock);
  if (!validArgs(name, recordClass) || !versions || !versions[0].reader || !writer || find(name)) return 0;
  Repository* repo = create(name, recordClass);
  if (!repo) return 0;
  repo->versions = versions;
  repo->reader = versions[0].reader;
  repo->writer = writer;
  return openWith(repo);
}

int repositoryOpenFromArchive(const char* archivePath, const char* name, RecordReader reader, ClassId recordClass) {
  Guard guard(g_lock);
  if (!archivePath || !validArgs(name, recordClass) || !reader || find(name)) return 0;
  std::vector<uint8_t> archive, entry;
  if (!archiveLoad(archivePath, true, archive) ||
      archiveMember(archive.data(), static_cast<int32_t>(archive.size()), std::string(name) + ".dat", entry) != 1 ||
      entry.size() < kRecordHeaderSize)
    return 0;
  Repository* repo = create(name, recordClass);
  if (!repo) return 0;
  repo->reader = reader;
  repo->readOnly = true;
  headerOf(entry.data(), repo->header);
  if (!(repo->records = mapNew(&mapCompareInt))) {
    object_delete(repo);
    return 0;
  }
  RecordIn in(entry.data() + kRecordHeaderSize, entry.data() + entry.size());
  while (!in.atEnd()) {
    Object* record = readRecord(repo, reader, in);
    if (!record) break;
    if (insertRecord(repo, record) != 1) {
      object_delete(repo);
      return 0;
    }
  }
  if (!registerRepository(repo)) {
    object_delete(repo);
    return 0;
  }
  return 1;
}

int repositoryIsOpen(const char* name) {
  Guard guard(g_lock);
  return find(name) ? 1 : 0;
}

int repositoryClose(const char* name, int deleteFile) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo) return 0;
  if (deleteFile && !repo->readOnly) file_remove(repositoryPath(name).c_str());
  mapRemove(g_registry, mapFind(g_registry, name));
  object_delete(repo);
  return 1;
}

int repositoryCloseIfOpen(const char* name, int deleteFile, int close) {
  Guard guard(g_lock);
  if (!find(name)) return 0;
  return close == 1 ? repositoryClose(name, deleteFile) : 1;
}

int repositorySerialize(const char* name, RecordOut& out) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo) return 0;
  try {
    for (uint32_t word : repo->header) out.u32(word);
    for (MapNode* node = mapFirst(repo->records); node; node = mapNext(repo->records, node)) {
      Object* record = recordOf(node->value);
      if (!record || !repo->writer || !repo->writer(out, record)) return 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int repositorySave(const char* name) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo || repo->readOnly) return 0;
  if (repo->versions) {
    // A versioned kind always writes the layout its writer produces.
    const uint32_t current[4] = {0, 0, 0, repo->versions[0].version};
    for (int i = 0; i < 4; ++i) repo->header[i] = current[i];
  }
  RecordOut out;
  if (!repositorySerialize(name, out)) return 0;
  std::string path = repositoryPath(name);
  if (repo->keepOriginal) {
    if (!recordFileCopyAside(path)) return 0;
    repo->keepOriginal = false;
  }
  return file_writeAll(path.c_str(), out.data().data(), static_cast<int32_t>(out.size()));
}

int repositorySetHeader(const char* name, const uint32_t header[4]) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo || !header) return 0;
  for (int i = 0; i < 4; ++i) repo->header[i] = header[i];
  return 1;
}

int repositoryRestore(const char* archivePath, const char* name) {
  if (!archivePath || !name || !*name) return 0;
  std::vector<uint8_t> archive, entry;
  if (!archiveLoad(archivePath, false, archive) ||
      archiveMember(archive.data(), static_cast<int32_t>(archive.size()), std::string(name) + ".dat", entry) != 1)
    return 0;
  Guard guard(g_lock);
  return file_writeAll(repositoryPath(name).c_str(), entry.data(), static_cast<int32_t>(entry.size()));
}

int repositoryAdd(const char* name, Object* record) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  Object* target = recordOf(record);
  if (!repo || !target || !object_isA(target, repo->recordClass)) return 0;
  int32_t key = static_cast<int32_t>(target->serial);
  if (mapFind(repo->records, &key)) return 0;
  int32_t* cell = keyCellTake();
  // Made from a reference, the repository's shares the holders' count.
  Reference* ref = cell ? reference_new(record) : nullptr;
  if (ref) {
    *cell = key;
    if (mapInsert(repo->records, cell, ref) == 0) return 1;
    // Undo the reference without destroying the record: the caller keeps it.
    reference_detach(ref);
    reference_release(ref);
  }
  if (cell) keyCellRelease(cell);
  return 0;
}

int repositoryRemove(const char* name, Object* record) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo || !record) return 0;
  int32_t key = static_cast<int32_t>(record->serial);
  MapNode* node = mapFind(repo->records, &key);
  if (!node) return 0;
  auto* ref = static_cast<Reference*>(node->value);
  mapRemoveFreeKey(repo->records, node);
  reference_release(ref);
  return 1;
}

Reference* repositoryGet(const char* name, uint32_t id) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo) return nullptr;
  int32_t key = static_cast<int32_t>(id);
  MapNode* node = mapFind(repo->records, &key);
  return node ? reference_new(static_cast<Reference*>(node->value)) : nullptr;
}

int repositoryCount(const char* name) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  return repo ? mapCount(repo->records) : 0;
}

List* repositoryList(const char* name, Filter* filter, int asArray) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo || mapCount(repo->records) == 0) return nullptr;
  List* list = asArray ? static_cast<List*>(arrayNew(mapCount(repo->records))) : linkedListNew();
  if (!list) return nullptr;
  for (MapNode* node = mapFirst(repo->records); node; node = mapNext(repo->records, node)) {
    if (filterTest(filter, node->value) != 0) continue;
    Reference* ref = reference_new(static_cast<Reference*>(node->value));
    if (!ref || append(list, ref) != 0) {
      reference_release(ref);
      clearAndDestroy(list);
      object_delete(list);
      return nullptr;
    }
  }
  return list;
}

List* repositoryListAll(const char* name, int asArray) { return repositoryList(name, nullptr, asArray); }

Reference* repositoryFindFirst(const char* name, Filter* filter) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo) return nullptr;
  for (MapNode* node = mapFirst(repo->records); node; node = mapNext(repo->records, node))
    if (filterTest(filter, node->value) == 0) return reference_new(static_cast<Reference*>(node->value));
  return nullptr;
}

uint32_t repositoryNextId(const char* name) {
  Guard guard(g_lock);
  Repository* repo = find(name);
  if (!repo) return 65535;
  uint32_t highest = 65534;
  for (MapNode* node = mapFirst(repo->records); node; node = mapNext(repo->records, node))
    if (idOf(node) > highest) highest = idOf(node);
  if (highest != 0xFFFFFFFFu) return highest + 1;
  // The top id is taken: the first free one above the start serial.
  for (uint32_t id = 65535;; ++id) {
    int32_t key = static_cast<int32_t>(id);
    if (!mapFind(repo->records, &key)) return id;
  }
}

void repositoryCloseAll() {
  Guard guard(g_lock);
  if (!g_registry) return;
  while (MapNode* node = mapFirst(g_registry)) {
    auto* repo = static_cast<Repository*>(node->value);
    mapRemove(g_registry, node);
    object_delete(repo);
  }
  object_delete(g_registry);
  g_registry = nullptr;
}
