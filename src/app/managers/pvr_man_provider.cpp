/*
 * Builds and serves the rows of the recordings tables. pvrProviderSetFolder fills the entries with
 * a folder's subfolders and, for a PVRManTableExtProvider, also its recordings and any audio or
 * picture files adopted from disk, then sorts them. A TablePos is a 1-based entry index cast to a
 * pointer, so a position names a different entry after a new folder, a sort or a removal, and each
 * of these resets `anchor`. The table getters reach entries through pvrProviderEntry, and
 * pvrProviderSave writes out the entries marked changed.
 */
#include "app/managers/pvr_man_provider.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/managers/manager_ids.h"
#include "app/managers/timer_rules.h"
#include "devices/storage/storage.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "pvr/timers/timer_store.h"
#include "runtime/time/clock.h"

namespace {

// Position 0 would be the null pointer, which means no position, so entry indices start at 1.
size_t indexOf(TablePos pos) { return size_t(reinterpret_cast<uintptr_t>(pos)); }  // from 1
TablePos posOf(size_t index) { return reinterpret_cast<TablePos>(uintptr_t(index)); }

// getRecord hands this bare object out as the row's record. The entry holds it through a
// shared_ptr, so the object lives as long as the entry.
std::shared_ptr<Object> keyOf(uint32_t serial) {
  auto key = std::make_shared<Object>();
  key->serial = serial;
  return key;
}

// Folder keys lie above every recording id (24 bits).
constexpr uint32_t kFolderKeys = 0x01000000;

// Widens byte for byte, with no decoding.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Gives the last path element, ignoring one trailing slash: "/pvr/News/" gives "News". A path with
// no slash is returned whole, because npos + 1 is 0.
std::u16string folderName(const Folder& f) {
  std::string path = f.path;
  if (!path.empty() && path.back() == '/') path.pop_back();
  return widen(path.substr(path.find_last_of('/') + 1));
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Skips anything that is not audio or a picture, any name ending in ".part", and any path already
// held in `known` or in the catalogue. Because names are sorted first, adopted entries come in
// name order. A folder with no host mapping adopts nothing.
std::vector<RecordingRef> pvrAdoptMedia(const std::string& folder, const std::vector<RecordingRef>& known,
                                        int64_t now) {
  std::vector<RecordingRef> adopted;
  const std::string host = host_mapPath(folder);
  if (host.empty()) return adopted;
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overloads, a folder that cannot be listed leaves the loop empty instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(host, error))
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  const std::vector<RecordingRef> catalogue = catalogueList();
  auto listed = [&](const std::string& path) {
    auto same = [&](const RecordingRef& r) { return r && r->mediaPath == path; };
    return std::any_of(known.begin(), known.end(), same) || std::any_of(catalogue.begin(), catalogue.end(), same);
  };
  for (const std::string& name : names) {
    const int kind = recordingClassify(name);
    if ((kind != kMediaAudio && kind != kMediaPicture) || endsWith(name, ".part") || listed(folder + name)) continue;
    RecordingRef r = recordingAdopt(folder, name, kind, now);
    if (!r) continue;  // a path too long for the record
    // Written at once: the entry keeps its id and can be renamed, locked and deleted like any other.
    // A store that takes no writes still lists it.
    recordingWriteMetadata(r);
    adopted.push_back(r);
  }
  return adopted;
}

// Returns the upper-cased text from the last dot on: "a/b.jpg" gives ".JPG" and a path with no dot
// gives "". A dot in a directory name also counts, so "d.v/f" gives ".V/F".
std::string pvrUpperExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// Video always gets the video icon, and audio gets the MP3 icon or the generic audio icon. Any
// other kind is matched by extension and falls back to the generic picture icon, which ".JPEG"
// also gets.
int32_t pvrMediaIcon(int mediaKind, const std::string& mediaPath) {
  const std::string ext = pvrUpperExtension(mediaPath);
  if (mediaKind == kMediaVideo) return kIconVideo;
  if (mediaKind == kMediaAudio) return ext == ".MP3" ? kIconMp3 : kIconAudio;
  if (ext == ".CAP") return kIconCap;
  if (ext == ".JPG") return kIconJpg;
  if (ext == ".GIF") return kIconGif;
  if (ext == ".PNG") return kIconPng;
  if (ext == ".BMP") return kIconBmp;
  return kIconPicture;
}

// The argument, if given, is the folder as a C string; null opens the disk store's folder. The
// heap members are deleted in classDestroy.
int FolderManTableProvider::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* p = static_cast<FolderManTableProvider*>(self);
  p->folder = new std::string(argument ? static_cast<const char*>(argument) : kPvrFolders[kStoreDisk]);
  p->entries = new std::vector<PvrEntry>();
  p->cell = new std::u16string();
  pvrProviderSetFolder(p, *p->folder);
  return 1;
}

void FolderManTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<FolderManTableProvider*>(self);
  delete p->folder;
  delete p->entries;
  delete p->cell;
  p->folder = nullptr;
  p->entries = nullptr;
  p->cell = nullptr;
}

int PVRManTableExtProvider::classInit(Object* self, void* argument) {
  return object_initAsParent(self, argument, kClassId);
}

// Does nothing when the provider or its entries are null. One `order` counter runs through the
// folders and then the recordings, giving listing order as the sort's last tie-break. Folder keys
// start at kFolderKeys, so the third folder gets 0x01000002. Timeshift recordings are left out.
// Each entry holds its own copy of the recording, and a failed size lookup counts as 0 bytes. The
// current sort column is applied at the end.
void pvrProviderSetFolder(FolderManTableProvider* p, std::string folder) {
  if (!p || !p->entries) return;
  *p->folder = folder;
  p->entries->clear();
  int32_t order = 0;
  for (const Folder& f : recordingListSubfolders(folder, clock_now())) {
    PvrEntry e;
    e.isFolder = true;
    e.folder = f;
    e.bytes = f.totalBytes;
    e.order = order++;
    e.key = keyOf(kFolderKeys + uint32_t(e.order));
    p->entries->push_back(std::move(e));
  }
  if (object_as<PVRManTableExtProvider>(p)) {
    std::vector<RecordingRef> media = recordingListFolder(folder);
    // The listed recordings go in as `known`, so a file is not adopted twice; adopted files follow
    // the listed ones.
    for (RecordingRef& r : pvrAdoptMedia(folder, media, clock_now())) media.push_back(std::move(r));
    for (const RecordingRef& r : media) {
      if (recordingIsTimeshift(*r)) continue;
      PvrEntry e;
      e.recording = std::make_shared<Recording>(*r);
      e.bytes = std::max<int64_t>(0, storage_fileSize(r->mediaPath.c_str()));
      e.order = order++;
      e.key = keyOf(r->id);
      p->entries->push_back(std::move(e));
    }
  }
  pvrProviderSort(p, p->sortColumn);
}

// The sort is stable, and folders always come first. Name sorts ascending by UTF-16 code unit,
// date sorts newest first, and size sorts largest first. Equal values and unknown columns keep the
// listing order.
void pvrProviderSort(FolderManTableProvider* p, int32_t sortColumn) {
  if (!p || !p->entries) return;
  p->sortColumn = sortColumn;
  std::stable_sort(p->entries->begin(), p->entries->end(), [sortColumn](const PvrEntry& a, const PvrEntry& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;  // folders first
    switch (sortColumn) {
      case kPvrSortName: {
        const std::u16string ta = a.isFolder ? folderName(a.folder) : a.recording->title;
        const std::u16string tb = b.isFolder ? folderName(b.folder) : b.recording->title;
        if (ta != tb) return ta < tb;
        break;
      }
      case kPvrSortDate:
        // Both entries are of the same kind here, and folders have no recording, so folders fall
        // through to the order tie-break.
        if (!a.isFolder && a.recording->start != b.recording->start) return a.recording->start > b.recording->start;
        break;
      case kPvrSortSize:
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        break;
      default:
        break;
    }
    return a.order < b.order;
  });
  p->anchor = p->first();
}

PvrEntry* pvrProviderEntry(FolderManTableProvider* p, TablePos pos, int32_t offset) {
  if (!p || !p->entries) return nullptr;
  // The entry index is the position plus the offset: position 3 with offset 2 gives entries[4]. A
  // null position or a negative offset yields null.
  const size_t i = indexOf(pos) + size_t(offset);
  return pos && offset >= 0 && i >= 1 && i <= p->entries->size() ? &(*p->entries)[i - 1] : nullptr;
}

int32_t pvrProviderCount(FolderManTableProvider* p) { return p && p->entries ? int32_t(p->entries->size()) : 0; }

// Entries after the removed one each move back one position.
void pvrProviderRemove(FolderManTableProvider* p, TablePos pos) {
  if (!pvrProviderEntry(p, pos)) return;
  p->entries->erase(p->entries->begin() + long(indexOf(pos) - 1));
  p->anchor = p->first();
}

bool pvrProviderModified(FolderManTableProvider* p) {
  if (!p || !p->entries) return false;
  return std::any_of(p->entries->begin(), p->entries->end(), [](const PvrEntry& e) { return e.changed; });
}

// Needs a provider with entries. A failed write makes the result 0 but does not stop the loop, and
// `changed` is cleared either way.
int pvrProviderSave(FolderManTableProvider* p) {
  int ok = 1;
  for (PvrEntry& e : *p->entries)
    if (e.changed && e.recording) {
      // The catalogue keeps its own recording: the changed fields go there and to the file.
      if (!recordingWriteMetadata(e.recording)) ok = 0;
      e.changed = false;
    }
  return ok;
}

// Positions run from 1 to the entry count; first() gives null when the list is empty.
TablePos FolderManTableProvider::first() { return entries && !entries->empty() ? posOf(1) : nullptr; }
bool FolderManTableProvider::hasNext(TablePos pos) { return pos && indexOf(pos) < entries->size(); }
TablePos FolderManTableProvider::next(TablePos pos) { return hasNext(pos) ? posOf(indexOf(pos) + 1) : nullptr; }
bool FolderManTableProvider::hasPrev(TablePos pos) { return pos && indexOf(pos) > 1; }
TablePos FolderManTableProvider::prev(TablePos pos) { return hasPrev(pos) ? posOf(indexOf(pos) - 1) : nullptr; }

// Text columns are written into the provider's single `cell` string, so the returned pointer stays
// valid only until the next text value. Folder rows have no date, mark or lock and yield 0 for
// those columns. Dates are shown as start plus the local offset.
int FolderManTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const PvrEntry* e = pvrProviderEntry(this, pos, offset);
  if (!e) return 0;
  const Recording* r = e->recording.get();
  switch (column) {
    case kPvrColTitle:
      *cell = e->isFolder ? folderName(e->folder) : r->title;
      break;
    case kPvrColSize:
      *cell = widen(recordingSizeText(e->bytes, 0));
      break;
    case kPvrColDate:
      if (e->isFolder) return 0;
      *cell = timerDateTimeText(int64_t(r->start) + timersLocalOffset());
      break;
    case kPvrColMark:
      if (e->isFolder || !r->mark) return 0;
      *out = themeIcon(kIconMarked);
      return 1;
    case kPvrColLock:
      if (e->isFolder || !r->lockFlag) return 0;
      *out = themeIcon(kIconLocked);
      return 1;
    case kPvrColMedia:
      *out = themeIcon(e->isFolder ? kIconFolder : pvrMediaIcon(r->mediaKind, r->mediaPath));
      return 1;
    default:
      return 0;
  }
  *out = cell->c_str();
  return 1;
}

int FolderManTableProvider::getRecord(TablePos pos, int32_t offset, Object** out) {
  const PvrEntry* e = pvrProviderEntry(this, pos, offset);
  if (!e || !out) return 0;
  *out = e->key.get();
  return 1;
}

// Size is capped at INT32_MAX, so 3 GB reads as 2147483647. The row column gives the 1-based entry
// index. Folders read 0 for mark and lock and -1 for media.
int FolderManTableProvider::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const PvrEntry* e = pvrProviderEntry(this, pos, offset);
  if (!e) return 0;
  const Recording* r = e->recording.get();
  switch (column) {
    case kPvrColSize:
      *out = int32_t(std::min<int64_t>(e->bytes, INT32_MAX));
      return 1;
    case kPvrColMark:
      *out = r ? int32_t(r->mark) : 0;
      return 1;
    case kPvrColLock:
      *out = r ? int32_t(r->lockFlag) : 0;
      return 1;
    case kPvrColRow:
      *out = int32_t(indexOf(pos) + size_t(offset));
      return 1;
    case kPvrColMedia:
      *out = r ? r->mediaKind : -1;
      return 1;
    default:
      return 0;
  }
}
