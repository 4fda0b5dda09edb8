#pragma once
// Repositories: the persistent in-memory table of all records of one kind, keyed by record id and
// backed by the record file "data/" + name + ".dat", and the process-wide registry that finds them by
// name. Read-only tables of the same format are opened straight from a zip archive.
//
// Record file: 16-byte header (12 zero bytes, then the layout version, u32 LE), then the records back
// to back, each as its kind's writer produced it; the end of the file ends the records.
//
// Data safety: a save builds the whole file in memory and replaces the old one through a temporary
// file and a rename, so a crash or a full disk leaves the old or the new file, never half of one. A
// damaged file (unreadable, shorter than its header, a header of no known version, or a record that
// cannot be right) is copied aside byte for byte as "data/<name>.dat.bad" (then ".bad1" .. ".bad9";
// earlier copies stay) before anything is written over it; when no copy can be made, the file is
// never written over (saves fail). A bad record is dropped and the load goes on at the next offset
// where records read soundly again, or stops there: no record is made up from damaged bytes.
//
// All operations take the store lock, so repositories can be used from any task. Records handed out
// are new counted References: they stay valid after another task removes the record.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/object.h"
#include "store/containers/filter.h"
#include "store/containers/list.h"
#include "store/containers/map.h"
#include "store/records/record_bytes.h"

// A new record object decoded from the reader's bytes, or null when the bytes do not hold a valid
// record (the load then stops there).
using RecordReader = Object* (*)(RecordIn& in);
// Appends the record's bytes; 0 when the record cannot be written.
using RecordWriter = int (*)(RecordOut& out, const Object* record);

// Whether a decoded record can be right beyond its own bytes (for instance: the records it names
// exist). Called with the store lock held; null accepts every record the reader decoded.
using RecordCheck = bool (*)(const Object* record);

// One readable layout version of a versioned kind; tables list the newest first and end with an
// entry without reader.
struct RecordVersion {
  uint32_t version;
  RecordReader reader;
};

constexpr int kRecordHeaderSize = 16;

using PoolName = std::basic_string<char, std::char_traits<char>, PoolAllocator<char, POOL_FTA_APPLICATION_ARRAY>>;

class Repository : public Object {
 public:
  ORB_CLASS(Repository, 8, Object)
  static void classDestroy(Object* self);  // the map and its references; records nobody holds go

  PoolName name;
  ClassId recordClass = kNoClass;
  uint32_t header[4] = {};
  RecordReader reader = nullptr;
  RecordWriter writer = nullptr;
  const RecordVersion* versions = nullptr;  // null for kinds without versions
  Map* records = nullptr;                   // key: key cell holding the id; value: Reference
  bool readOnly = false;                    // opened from an archive
  bool keepOriginal = false;                // a damaged file could not be copied aside: never write over it
  RecordCheck check = nullptr;
  class IdTable* byId = nullptr;                     // record id -> the stored Reference, for constant-time gets
  const struct RecordKindInfo* described = nullptr;  // what repositoryDescribe told of the name, once known
};

// Keeps a kind's own lookups in step with its repository: told of every record added or removed and
// of every load (after which it rebuilds from the repository). Called with the store lock held; it
// must not call back into the repository from these.
class RecordIndex {
 public:
  virtual ~RecordIndex() = default;
  virtual void added(Reference* stored) = 0;
  virtual void removed(Reference* stored) = 0;
  virtual void reset() = 0;
};
// What the store knows of a kind beyond its repository: its readers (to check an archive member
// before it replaces the file), the check of its records, and its index. Described by the kind's
// owner before its first open; the index is owned by the caller and outlives every open of the name.
struct RecordKindInfo {
  const RecordVersion* versions = nullptr;  // or, for kinds without versions, `reader`
  RecordReader reader = nullptr;
  ClassId recordClass = kNoClass;
  RecordCheck check = nullptr;
  RecordIndex* index = nullptr;
};
void repositoryDescribe(const char* name, const RecordKindInfo& info);

// Decodes a record file's bytes (header included) with the readers described for the name, without
// touching any repository: the header must name a readable version and every record must read whole
// and pass the check. Each record goes to `each` (which may look at it) and is then destroyed.
// 1 when every byte holds sound records, 0 when not, -1 when no readers are described for the name.
int repositoryDecode(const char* name, const uint8_t* bytes, size_t size,
                     bool (*each)(const Object* record, void* user) = nullptr, void* user = nullptr);

// The record file of a repository name: "data/<name>.dat".
std::string repositoryPath(const char* name);

int repositoryOpen(const char* name, RecordReader reader, RecordWriter writer, ClassId recordClass);
int repositoryOpenVersioned(const char* name, const RecordVersion* versions, RecordWriter writer, ClassId recordClass);
// Opens the repository as if its record file held `bytes` (an entry of an update package, say); the
// file is untouched until the next save. 0 when the bytes are not a sound record file (a bad record
// refuses them all). `versions` or, without, `reader`.
int repositoryOpenWithBytes(const char* name, const RecordVersion* versions, RecordReader reader, RecordWriter writer,
                            ClassId recordClass, const std::vector<uint8_t>& bytes);
// Opens "<name>.dat" of the archive (or of the archive nested in its first member) as a read-only
// repository. A duplicate id fails the whole open.
int repositoryOpenFromArchive(const char* archivePath, const char* name, RecordReader reader, ClassId recordClass);
int repositoryIsOpen(const char* name);
int repositoryClose(const char* name, int deleteFile);
int repositoryCloseIfOpen(const char* name, int deleteFile, int close);
// 1 when the whole file was replaced; 0 (old file untouched) when the repository is unknown or
// read-only, a record cannot be written, or the file cannot be written whole.
int repositorySave(const char* name);
int repositorySetHeader(const char* name, const uint32_t header[4]);
// The bytes a save would write (header and records); 0 when a record cannot be written.
int repositorySerialize(const char* name, RecordOut& out);
// Writes member "<name>.dat" of the archive over the record file (temporary file and rename). 0 and no
// change when the archive or the member is missing, the member does not inflate with its CRC, or its
// records do not all read soundly (repositoryDecode; a kind without described readers is refused).
int repositoryRestore(const char* archivePath, const char* name);
// Adds a record under its id; 1 added, 0 (the caller keeps the record) on a taken id, another class or
// no memory. `record` is the record itself, which the repository then owns, or a Reference to one
// still held elsewhere: the repository's reference then shares that count, so the record lives on
// until every holder is gone.
int repositoryAdd(const char* name, Object* record);
int repositoryRemove(const char* name, Object* record);
// A new Reference to the record (release it with reference_release), or null. Constant time.
Reference* repositoryGet(const char* name, uint32_t id);
// The same for a repository already found (see repositoryFind), without the name lookup.
Reference* repositoryGetIn(Repository* repo, uint32_t id);
// The stored record itself (no handle), for a caller that holds the store lock; null when absent.
Object* repositoryRecordIn(Repository* repo, uint32_t id);
// Whether the repository holds a record with that id. Constant time.
int repositoryHas(Repository* repo, uint32_t id);
// The same for a caller that holds the store lock (a record check during a load): the record itself
// is not touched.
int repositoryHasLocked(Repository* repo, uint32_t id);
// The open repository of that name, or null; valid while the store lock is held.
Repository* repositoryFind(const char* name);
int repositoryCount(const char* name);
// A new list of new References to the records that pass the filter, in ascending id order; null for
// an unknown or empty repository. Filters see the References. Empty it with clearAndDestroy.
List* repositoryList(const char* name, Filter* filter, int asArray);
List* repositoryListAll(const char* name, int asArray);
// A new Reference to the passing record with the lowest id, or null.
Reference* repositoryFindFirst(const char* name, Filter* filter);
// An id above every stored one and above the object serials of this run's start (65534), never 0.
uint32_t repositoryNextId(const char* name);
void repositoryCloseAll();

// The record a list value stands for: a Reference's target, or the value itself.
Object* recordOf(void* value);
// The store lock (recursive): held by every repository operation; take it to make several one step.
void storeLock();
void storeUnlock();
bool storeTryLock();
