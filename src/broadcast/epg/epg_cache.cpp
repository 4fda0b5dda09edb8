/*
 * Keeps a multiplex's EIT schedule sections on the hard disk between visits. Save copies the
 * input's schedule sections out of the SI store into a file made of the banner followed by
 * name/section entries, then drops those sections from the store. Load reads such a file back
 * through epgCacheScan, which hands each sound entry to the store. A per-input cache state, kept
 * by the SI manager, goes to 2 on load, moves between 2 and 1 on pause and resume, and returns to
 * 0 on save. Every public operation except path building and scanning returns early outside disk
 * mode, and the stateful ones hold a recursive mutex, so a task already holding epgLock can call
 * them.
 */
#include "broadcast/epg/epg_cache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "devices/storage/storage.h"
#include "graphics/files/file.h"
#include "host/root.h"
#include "store/config/config.h"

namespace {

// The store name, counting its terminating zero, must fit in this many bytes; entryLength searches
// no further for the zero.
constexpr int kNameMax = 40;
// The largest section total entryLength accepts; a larger one makes the entry unsound and ends the
// scan.
constexpr int kSectionMax = 4096;

// The mutex is allocated once and never destroyed, so tasks that still lock it while statics are
// being torn down do not touch a destroyed object.
std::recursive_mutex& epgMutex() {
  static std::recursive_mutex* const m = new std::recursive_mutex;  // used by tasks until the end
  return *m;
}

// Scoped hold on the EPG lock: taken on construction and released by the destructor on every
// return path.
struct Held {
  Held() { epgLock(); }
  ~Held() { epgUnlock(); }
};

// Matches table ids 0x50 to 0x5F; the unused second parameter gives it the shape of the filter
// that siStore_copyMatching takes.
bool isSchedule(const uint8_t* s, const void*) { return s[0] >= 0x50 && s[0] <= 0x5F; }

// Length of the sound entry at data[at], or 0 when it is not one.
int entryLength(const uint8_t* data, int32_t size, int32_t at, const uint8_t** section) {
  // The zero must lie within kNameMax bytes and inside the image, so a name that runs off the end
  // gives 0.
  const void* nul = std::memchr(data + at, 0, static_cast<size_t>(std::min<int32_t>(size - at, kNameMax)));
  if (!nul) return 0;
  const char* name = reinterpret_cast<const char*>(data + at);
  int32_t s = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - data) + 1;
  // The name must start with "EIT_SCHED_", and at least 3 section bytes must follow so that
  // si_sectionTotal can read the length field.
  if (std::strncmp(name, "EIT_SCHED_", 10) != 0 || size - s < 3) return 0;
  const uint8_t* sec = data + s;
  int total = si_sectionTotal(sec);
  if (total > size - s || total > kSectionMax || !isSchedule(sec, nullptr)) return 0;
  // A section whose length field is above 15 carries events, so its contents are validated and the
  // name derived from it must equal the stored name; header-only sections are accepted without
  // that check.
  if (total - 3 > 15) {
    char expected[kNameMax];
    if (!si_sectionValid(sec, total) || !si_entryName(sec, expected, sizeof expected) ||
        std::strcmp(expected, name) != 0)
      return 0;
  }
  *section = sec;
  // The entry covers the name, its zero and the section. Example: at = 32 with a 20-character name
  // gives s = 53; a section total of 200 then gives 53 - 32 + 200 = 221, so the next entry starts
  // at 253.
  return s - at + total;
}

// Renames the file to path + ".bad" on the host so later loads no longer find it; a failed mapping
// or rename is only reported.
void setAside(const std::string& path, const char* why) {
  std::string host = host_mapPath(path);
  bool moved = !host.empty() && std::rename(host.c_str(), (host + ".bad").c_str()) == 0;
  std::printf("\n\t[EPG] %s: %s, %s\n", path.c_str(), why, moved ? "set aside as .bad" : "could not be set aside");
}

// Load's callback for epgCacheScan: user points at the input number that load was given.
void storeEntry(const uint8_t* section, int length, void* user) {
  siStoreSection(*static_cast<int*>(user), section, length);  // in start-time order, as it arrives
}

}  // namespace

void epgInit() { siSetDiskPresentHook(epgDiskMode); }

// A missing configuration counts as disk mode, as does diskOption 0, but only when the "hdd"
// storage is present.
bool epgDiskMode() {
  if (!storage_isPresent("hdd")) return false;
  RecordRef<Configuration> config = configGet();
  return !config || config->diskOption == 0;
}

void epgLock() { epgMutex().lock(); }
void epgUnlock() { epgMutex().unlock(); }

std::string epgCachePath(uint32_t frequency, uint16_t networkId, uint16_t transportStreamId) {
  char name[160];
  std::snprintf(name, sizeof name, "%s/%d_%d_%d_epg.si", kEpgCacheFolder, static_cast<int>(frequency),
                static_cast<int>(networkId), static_cast<int>(transportStreamId));
  return name;
}

// Null, short or mismatched images return with banner false. When an entry fails, sound stays
// false and the count and take calls cover only the entries before it. An image holding only the
// banner is sound, with 0 entries.
EpgCacheScan epgCacheScan(const uint8_t* data, int32_t size, void (*take)(const uint8_t*, int, void*), void* user) {
  EpgCacheScan scan;
  if (!data || size < 32 || std::memcmp(data, kEpgCacheBanner, 32) != 0) return scan;
  scan.banner = true;
  int32_t at = 32;
  while (at < size) {
    const uint8_t* section = nullptr;
    int n = entryLength(data, size, at, &section);
    if (n == 0) return scan;
    // Header-only sections still advance the walk, but they are neither counted nor handed to
    // take.
    if (si_sectionTotal(section) - 3 > 15) {
      ++scan.entries;
      if (take) take(section, si_sectionTotal(section), user);
    }
    at += n;
  }
  scan.sound = true;
  return scan;
}

int epgCacheSave(int input, uint32_t frequency, uint16_t networkId, uint16_t transportStreamId) {
  if (!epgDiskMode()) return -1;
  Held held;
  if (siEpgCacheState(input) == 0) return -1;  // nothing loaded for this multiplex
  siSetScheduleWanted(false, input, true);
  SiTable* sections = nullptr;
  siWithStore(
      input,
      [](const SiStore* store, void* user) {
        *static_cast<SiTable**>(user) = siStore_copyMatching(store, "EIT_SCHED_", isSchedule, nullptr, 1 << 30);
      },
      &sections);
  // The image starts with the same 32 banner bytes that epgCacheScan compares.
  std::vector<uint8_t> file(kEpgCacheBanner, kEpgCacheBanner + 32);
  int32_t sum = 0;
  int written = 0;
  // The limit is checked before each entry, so the entry that takes the sum past it is still
  // written. Example: sum 1048000 plus a 4000-byte section gives 1052000, and the loop ends.
  for (int i = 0; i < siTable_count(sections) && sum <= kEpgCacheLimit; ++i) {
    const uint8_t* s = siTable_section(sections, i);
    char name[kNameMax];
    // A section with no derivable name is left out, because load requires a name to precede each
    // section.
    if (!si_entryName(s, name, sizeof name)) continue;
    file.insert(file.end(), name, name + std::strlen(name) + 1);
    file.insert(file.end(), s, s + si_sectionTotal(s));
    sum += si_sectionTotal(s);  // section bytes only: the names are not counted
    ++written;
  }
  siFreeTable(sections);
  // The drop and the state reset come before the write, so they stand whatever the write returns.
  siDropSchedule(input);
  siSetEpgCacheState(input, 0);
  std::string path = epgCachePath(frequency, networkId, transportStreamId);
  std::error_code ignored;
  // Any error creating the folder is ignored here and shows up only as a failed write.
  std::filesystem::create_directories(host_mapPath(kEpgCacheFolder), ignored);
  if (file_writeAll(path.c_str(), file.data(), static_cast<int32_t>(file.size())) != 1) {
    std::printf("\n\t[EPG] %s: could not be written\n", path.c_str());
    return -1;
  }
  return written;
}

int epgCacheLoad(int input, uint32_t frequency, uint16_t networkId, uint16_t transportStreamId) {
  // Only inputs 0 and 1 are accepted.
  if ((input != 0 && input != 1) || !epgDiskMode()) return -1;
  Held held;
  std::string path = epgCachePath(frequency, networkId, transportStreamId);
  int taken = -1;
  if (file_kind(path.c_str()) == kFileKindFile) {
    int32_t size = 0;
    uint8_t* data = file_readAll(path.c_str(), POOL_SIMAN_EPG, &size);
    // &input is passed as user, so storeEntry stores each section into this input's store.
    EpgCacheScan scan = epgCacheScan(data, size, storeEntry, &input);
    if (data) pool_free(POOL_SIMAN_EPG, data, size);
    if (!scan.banner)
      setAside(path, "not an EPG cache file");
    else if (!scan.sound)
      setAside(path, "damaged after its sound entries");
    // A file with a matching banner yields its entry count even when it is damaged further on; a
    // missing or foreign file leaves -1.
    if (scan.banner) taken = scan.entries;
  }
  // The filter starts and the state is set to 2 whether or not a file was read.
  siSetScheduleWanted(true, input, true);
  siSetEpgCacheState(input, 2);
  return taken;
}

void epgPause(int input) {
  if (!epgDiskMode()) return;
  Held held;
  // Pause acts only in state 2 and resume only in state 1, so a repeated call does nothing.
  if (siEpgCacheState(input) != 2) return;
  siSetScheduleWanted(false, input, true);
  siSetEpgCacheState(input, 1);
}

void epgResume(int input) {
  if (!epgDiskMode()) return;
  Held held;
  if (siEpgCacheState(input) != 1) return;
  siSetScheduleWanted(true, input, true);
  siSetEpgCacheState(input, 2);
}
