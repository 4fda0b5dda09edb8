#pragma once
// A record kind: its repository name, class, layout versions and codec, and the small set of
// operations every kind offers over its repository (open on first use, open after a restore, close,
// close and delete, save, add, remove, get, count, list, find first).
#include <utility>

#include "store/records/repository.h"

struct RecordKind {
  const char* name;
  ClassId classId;
  const RecordVersion* versions;  // null: not versioned, read with `reader`
  RecordReader reader;
  RecordWriter writer;
  void (*afterRestore)();        // run by kindOpenAfterRestore once the kind is open; may be null
  void (*afterOpen)();           // run whenever the kind is opened; may be null
  RecordCheck check = nullptr;   // what the records must meet beyond their bytes; may be null
  RecordIndex* index = nullptr;  // the kind's own lookups; may be null
};

// Tells the repositories the kind's readers, check and index (done by every open of the kind).
void kindDescribe(const RecordKind& kind);

int kindOpen(const RecordKind& kind);  // 1 when open (already, or now)
int kindOpenAfterRestore(const RecordKind& kind, const char* archivePath);
// Opens the kind (closed before) as if its file held `bytes`; see repositoryOpenWithBytes.
int kindOpenWithBytes(const RecordKind& kind, const std::vector<uint8_t>& bytes);
int kindClose(const RecordKind& kind, int deleteFile);
int kindSave(const RecordKind& kind);
// A new record equal to `record`, through the kind's writer and newest reader; null when it cannot be.
Object* kindCopyRecord(const RecordKind& kind, const Object* record);

// The record header of the object-image kinds: class id, object size, id.
void writeImageHeader(RecordOut& out, ClassId classId, uint16_t size, uint32_t id);
// false (the reader failed) when the class id is not `classId`.
bool readImageHeader(RecordIn& in, ClassId classId, uint32_t& id);

// A new record of class T with the given id, or null.
template <class T>
T* recordNew(uint32_t id) {
  T* record = object_create<T>();
  if (record) record->serial = id;
  return record;
}
// The record when the reader read it whole; otherwise null, and the record is destroyed.
Object* recordFinish(RecordIn& in, Object* record);

// A counted handle on a record of class T, released when it goes out of scope.
template <class T>
class RecordRef {
 public:
  RecordRef() = default;
  explicit RecordRef(Reference* ref) : ref_(ref) {
    if (ref_ && !object_isA(ref_->target, T::kClassId)) reset();
  }
  RecordRef(RecordRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  RecordRef& operator=(RecordRef&& other) noexcept {
    if (this != &other) {
      reset();
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  RecordRef(const RecordRef&) = delete;
  RecordRef& operator=(const RecordRef&) = delete;
  ~RecordRef() { reset(); }

  T* get() const { return ref_ ? static_cast<T*>(ref_->target) : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  Reference* reference() const { return ref_; }
  void reset() {
    if (ref_) reference_release(ref_);
    ref_ = nullptr;
  }

 private:
  Reference* ref_ = nullptr;
};

// The kind operations for a record class T that names its kind as `T`'s RecordKind through kindOf.
template <class T>
const RecordKind& kindOf();

template <class T>
struct Records {
  static const RecordKind& kind() { return kindOf<T>(); }
  static int open() { return kindOpen(kind()); }
  static int openAfterRestore(const char* archivePath) { return kindOpenAfterRestore(kind(), archivePath); }
  static int close() { return kindClose(kind(), 0); }
  static int closeAndDelete() { return kindClose(kind(), 1); }
  static int save() { return kindSave(kind()); }
  static int add(T* record) { return open() && repositoryAdd(kind().name, record); }
  // Adds (back) a record that `held` still refers to: the repository shares its count.
  static int add(const RecordRef<T>& held) { return open() && repositoryAdd(kind().name, held.reference()); }
  static int remove(T* record) { return open() && repositoryRemove(kind().name, record); }
  static RecordRef<T> get(uint32_t id) { return RecordRef<T>(open() ? repositoryGet(kind().name, id) : nullptr); }
  static int count() { return open() ? repositoryCount(kind().name) : 0; }
  static List* list(Filter* filter = nullptr, int asArray = 0) {
    return open() ? repositoryList(kind().name, filter, asArray) : nullptr;
  }
  static RecordRef<T> findFirst(Filter* filter) {
    return RecordRef<T>(open() ? repositoryFindFirst(kind().name, filter) : nullptr);
  }
  // A new record with a fresh id of this repository (not yet added).
  static T* create() { return open() ? recordNew<T>(repositoryNextId(kind().name)) : nullptr; }
};
