#include "store/records/repository.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

#include "graphics/files/file.h"
#include "store/containers/array.h"
#include "store/containers/key_cells.h"
#include "store/containers/linked_list.h"
#include "store/records/id_table.h"
#include "store/records/record_file.h"

namespace {

std::recursive_mutex g_lock;
Map* g_registry = nullptr;  // name -> Repository

using Guard = std::lock_guard<std::recursive_mutex>;

// Transparent: a lookup by a record kind's name makes no string.
std::map<std::string, RecordKindInfo, std::less<>>& described() {
  static std::map<std::string, RecordKindInfo, std::less<>> kinds;
  return kinds;
}

const RecordKindInfo* describedKind(const char* name) {
  auto it = described().find(std::string_view(name));
  return it == described().end() ? nullptr : &it->second;
}

}  // namespace

namespace {

// The kind's own index, if its description names one. A description keeps its address once made, so
// the repository remembers it instead of looking its name up for every record.
RecordIndex* kindIndexOf(Repository* repo) {
  if (!repo->described) repo->described = describedKind(repo->name.c_str());
  return repo->described ? repo->described->index : nullptr;
}

// Tells the id table and the kind's index of a record stored under its id.
void indexAdded(Repository* repo, Reference* ref) {
  if (repo->byId && !repo->byId->put(ref->target->serial, ref)) {
    delete repo->byId;  // out of memory: gets fall back to the ordered map
    repo->byId = nullptr;
  }
  if (RecordIndex* index = kindIndexOf(repo)) index->added(ref);
}

void indexRemoved(Repository* repo, Reference* ref) {
  if (repo->byId) repo->byId->erase(ref->target->serial);
  if (RecordIndex* index = kindIndexOf(repo)) index->removed(ref);
}

void indexReset(Repository* repo) {
  if (repo->byId) repo->byId->clear();
  if (RecordIndex* index = kindIndexOf(repo)) index->reset();
}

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
  if (result == 0) {
    indexAdded(repo, ref);
    return 1;
  }
  keyCellRelease(cell);
  reference_release(ref);
  return result == 2 ? 0 : -1;
}

// A walk over the records of a file's bytes after the header.
struct Walk {
  const uint8_t* end;
  RecordReader reader;
  ClassId recordClass;
  RecordCheck check;
};

// The sound record that starts at `at` (read whole by the reader, of the class, passing the check),
// with *next where it ends; null otherwise. Bad allocations count as bad records.
Object* soundAt(const Walk& w, const uint8_t* at, const uint8_t** next) {
  RecordIn in(at, w.end);
  Object* record = nullptr;
  try {
    record = w.reader(in);
  } catch (const std::bad_alloc&) {
    record = nullptr;
  }
  if (record && (in.offset() == 0 || !object_isA(record, w.recordClass) || (w.check && !w.check(record)))) {
    object_delete(record);
    record = nullptr;
  }
  if (record) *next = at + in.offset();
  return record;
}

// Whether records read soundly again from `at`: two in a row, or one that ends the data.
bool soundAgainAt(const Walk& w, const uint8_t* at) {
  const uint8_t *next = nullptr, *after = nullptr;
  Object* first = soundAt(w, at, &next);
  if (!first) return false;
  object_delete(first);
  if (next == w.end) return true;
  Object* second = soundAt(w, next, &after);
  object_delete(second);
  return second != nullptr;
}

struct WalkResult {
  int64_t firstBad = -1;  // offset of the first bad record in the walked bytes
  int64_t skipped = 0;    // bytes dropped
  bool stopped = false;   // no sound record after the last bad one
  bool failed = false;    // `take` gave up
};

// Hands every sound record to take (1 taken, 0 refused and destroyed by it, -1 stop with failure).
// After a bad record, with `resync`, the walk goes on at the next offset where records read soundly
// again; without, it stops there.
template <class Take>
WalkResult walkRecords(const Walk& w, const uint8_t* begin, bool resync, Take take) {
  WalkResult result;
  const uint8_t* at = begin;
  while (at < w.end) {
    const uint8_t* next = nullptr;
    if (Object* record = soundAt(w, at, &next)) {
      if (take(record) < 0) {
        result.failed = true;
        return result;
      }
      at = next;
      continue;
    }
    if (result.firstBad < 0) result.firstBad = at - begin;
    const uint8_t* from = at;
    at = nullptr;
    for (const uint8_t* p = from + 1; resync && p < w.end && !at; ++p)
      if (soundAgainAt(w, p)) at = p;
    if (!at) {
      result.skipped += w.end - from;
      result.stopped = true;
      break;
    }
    result.skipped += at - from;
  }
  return result;
}

void headerOf(const uint8_t* p, uint32_t header[4]) {
  RecordIn in(p, p + kRecordHeaderSize);
  for (int i = 0; i < 4; ++i) in.u32(header[i]);
}

// The reader for a file's header: the version table's entry, or the kind's only reader.
RecordReader readerFor(const RecordVersion* versions, RecordReader reader, const uint32_t header[4]) {
  if (!versions) return reader;
  if (header[0] || header[1] || header[2]) return nullptr;
  for (const RecordVersion* v = versions; v->reader; ++v)
    if (v->version == header[3]) return v->reader;
  return nullptr;
}

bool writeFresh(Repository* repo, const std::string& path) {
  RecordOut out;
  for (uint32_t word : repo->header) out.u32(word);
  return file_writeAll(path.c_str(), out.data().data(), static_cast<int32_t>(out.size())) == 1;
}

// Loads the record file (or, given `memory`, bytes that stand for it) into a fresh map. false when
// memory runs out, or when bytes from memory are not a sound record file.
bool loadFile(Repository* repo, const std::vector<uint8_t>* memory = nullptr) {
  if (repo->records)
    mapClearDestroy(repo->records);
  else if (!(repo->records = mapNew(&mapCompareInt)))
    return false;
  indexReset(repo);
  repo->keepOriginal = false;
  std::string path = repositoryPath(repo->name.c_str());
  std::vector<uint8_t> fileBytes;
  bool exists = true, readable = true;
  if (!memory) {
    recordFileRemoveStale(path);
    readable = recordFileRead(path, fileBytes, exists);
  }
  const std::vector<uint8_t>& bytes = memory ? *memory : fileBytes;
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
    reader = readerFor(repo->versions, repo->reader, header);
    if (!reader) problem = "header of no known version";
    if (!repo->versions)
      for (int i = 0; i < 4; ++i) repo->header[i] = header[i];
  }
  if (problem && memory) return false;
  if (problem) {
    // The fresh file is written only once the original is safe beside it.
    if (recordFileKeepAside(path, ".bad", problem).empty())
      repo->keepOriginal = true;
    else
      writeFresh(repo, path);
    return true;
  }
  if (!exists) {
    // A fresh file says the current version, so the next start reads it with the right reader.
    writeFresh(repo, path);
    return true;
  }
  Walk walk{bytes.data() + bytes.size(), reader, repo->recordClass, repo->check};
  WalkResult result = walkRecords(walk, bytes.data() + kRecordHeaderSize, !memory,
                                  [&](Object* record) { return insertRecord(repo, record); });
  if (result.failed || (memory && result.firstBad >= 0)) return false;
  if (result.firstBad >= 0) {
    char why[160];
    snprintf(why, sizeof why, "a record that cannot be right at offset %lld, %lld bytes dropped%s",
             static_cast<long long>(result.firstBad + kRecordHeaderSize), static_cast<long long>(result.skipped),
             result.stopped ? " up to the end" : ", the records after them kept");
    repo->keepOriginal = recordFileKeepAside(path, ".bad", why).empty();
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
  if (const RecordKindInfo* info = describedKind(name)) repo->check = info->check;
  repo->byId = new (std::nothrow) IdTable;
  return repo;
}

bool registerRepository(Repository* repo) {
  if (!g_registry && !(g_registry = mapNew(&mapCompareString))) return false;
  return mapInsert(g_registry, const_cast<char*>(repo->name.c_str()), repo) == 0;
}

int openWith(Repository* repo, const std::vector<uint8_t>* memory = nullptr) {
  if (!loadFile(repo, memory) || !registerRepository(repo)) {
    object_delete(repo);
    return 0;
  }
  return 1;
}

}  // namespace

void Repository::classDestroy(Object* self) {
  auto* repo = static_cast<Repository*>(self);
  delete repo->byId;  // first: a table about to go need not be cleared
  repo->byId = nullptr;
  if (repo->records) {
    indexReset(repo);
    mapClearDestroy(repo->records);
    object_delete(repo->records);
    repo->records = nullptr;
  }
}

void repositoryDescribe(const char* name, const RecordKindInfo& info) {
  if (!name) return;
  Guard guard(g_lock);
  described()[name] = info;
}

int repositoryDecode(const char* name, const uint8_t* bytes, size_t size,
                     bool (*each)(const Object* record, void* user), void* user) {
  Guard guard(g_lock);
  const RecordKindInfo* info = name ? describedKind(name) : nullptr;
  if (!info || (!info->versions && !info->reader)) return -1;
  if (!bytes || size < static_cast<size_t>(kRecordHeaderSize)) return 0;
  uint32_t header[4];
  headerOf(bytes, header);
  RecordReader reader = readerFor(info->versions, info->reader, header);
  if (!reader) return 0;
  // The kind's check looks at the open repositories; a member is checked against its archive by `each`.
  Walk walk{bytes + size, reader, info->recordClass, nullptr};
  bool refused = false;
  WalkResult result = walkRecords(walk, bytes + kRecordHeaderSize, false, [&](Object* record) {
    refused = each && !each(record, user);
    object_delete(record);
    return refused ? -1 : 1;
  });
  return result.firstBad < 0 && !result.failed && !refused ? 1 : 0;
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

int repositoryOpenWithBytes(const char* name, const RecordVersion* versions, RecordReader reader, RecordWriter writer,
                            ClassId recordClass, const std::vector<uint8_t>& bytes) {
  Guard guard(g_lock);
  if (!validArgs(name, recordClass) || (!versions && !reader) || !writer || find(name)) return 0;
  Repository* repo = create(name, recordClass);
  if (!repo) return 0;
  repo->versions = versions;
  repo->reader = versions ? versions[0].reader : reader;
  repo->writer = writer;
  return openWith(repo, &bytes);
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
  // A bad record ends the table; a duplicate id fails the whole open.
  Walk walk{entry.data() + entry.size(), reader, recordClass, nullptr};
  WalkResult result = walkRecords(walk, entry.data() + kRecordHeaderSize, false,
                                  [&](Object* record) { return insertRecord(repo, record) == 1 ? 1 : -1; });
  if (result.failed || !registerRepository(repo)) {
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
    // The damaged original could not be copied aside at the load: without a copy it stays as it is.
    if (recordFileKeepAside(path, ".bad", "damaged, about to be saved over").empty()) return 0;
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
  // The records must also meet the kind's check against what is stored (a channel's transport).
  const RecordKindInfo* info = describedKind(name);
  auto checked = [](const Object* record, void* check) {
    return !check || reinterpret_cast<RecordCheck>(check)(record);
  };
  void* check = info ? reinterpret_cast<void*>(info->check) : nullptr;
  if (repositoryDecode(name, entry.data(), entry.size(), checked, check) != 1) {
    printf("\n\t[REPOSITORY] %s: member %s.dat does not read soundly, %s left as it is\n", archivePath, name,
           repositoryPath(name).c_str());
    return 0;
  }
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
    if (mapInsert(repo->records, cell, ref) == 0) {
      indexAdded(repo, ref);
      return 1;
    }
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
  indexRemoved(repo, ref);
  mapRemoveFreeKey(repo->records, node);
  reference_release(ref);
  return 1;
}

Repository* repositoryFind(const char* name) {
  Guard guard(g_lock);
  return find(name);
}

Reference* repositoryGetIn(Repository* repo, uint32_t id) {
  Guard guard(g_lock);
  if (!repo) return nullptr;
  if (repo->byId) {
    Reference* stored = repo->byId->find(id);
    return stored ? reference_new(stored) : nullptr;
  }
  int32_t key = static_cast<int32_t>(id);
  MapNode* node = mapFind(repo->records, &key);
  return node ? reference_new(static_cast<Reference*>(node->value)) : nullptr;
}

Object* repositoryRecordIn(Repository* repo, uint32_t id) {
  if (!repo) return nullptr;
  if (repo->byId) {
    Reference* stored = repo->byId->find(id);
    return stored ? stored->target : nullptr;
  }
  int32_t key = static_cast<int32_t>(id);
  MapNode* node = mapFind(repo->records, &key);
  return node ? recordOf(node->value) : nullptr;
}

int repositoryHas(Repository* repo, uint32_t id) {
  Guard guard(g_lock);
  return repositoryHasLocked(repo, id);
}

int repositoryHasLocked(Repository* repo, uint32_t id) {
  if (!repo) return 0;
  if (repo->byId) return repo->byId->find(id) ? 1 : 0;
  int32_t key = static_cast<int32_t>(id);
  return mapFind(repo->records, &key) ? 1 : 0;
}

Reference* repositoryGet(const char* name, uint32_t id) {
  Guard guard(g_lock);
  return repositoryGetIn(find(name), id);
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
