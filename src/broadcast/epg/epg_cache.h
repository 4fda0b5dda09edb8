#pragma once
// The EPG cache: the schedule sections of a multiplex kept in a file on the hard disk between visits,
// one file per multiplex ("<frequency>_<onid>_<tsid>_epg.si" in the disk's cache folder). Only in disk
// mode (a hard disk present and the configuration's disk setting off); otherwise every operation
// does nothing. Load, save, pause and resume run under the EPG lock, which TV control shares.
//
// File: a 32-byte banner, then entries to the end of the file, each the section's store name
// (zero-terminated) followed by the whole section. Reading stops at the first entry that is not sound
// (a name without its end, a length past the end of the file, a damaged section); what came before is
// kept and the file is set aside.
#include <cstdint>
#include <string>

constexpr char kEpgCacheBanner[32] = "Nordvista EPG Cache File rev1.0";
constexpr const char* kEpgCacheFolder = "\\pqn\\kelvo\\app\\kelvo\\flash\\hdd\\cache";
constexpr int32_t kEpgCacheLimit = 1048576;  // section bytes; the entry that passes it is the last

// Registers disk mode as the SI manager's disk test, so the cache owns the schedule filter there.
void epgInit();
bool epgDiskMode();
void epgLock();  // re-entrant per task
void epgUnlock();

std::string epgCachePath(uint32_t frequency, uint16_t networkId, uint16_t transportStreamId);
// Writes the input's schedule sections (0x50-0x5F, store order, up to the limit) and drops them all
// from the store; the schedule filter stops first. Sets state 0. Entries written, or -1 (nothing to
// save, not in disk mode, or the file could not be written).
int epgCacheSave(int input, uint32_t frequency, uint16_t networkId, uint16_t transportStreamId);
// Reads the file into the input's store (input 0 or 1), then starts the schedule filter in any case
// and sets state 2. Entries taken, or -1 when there was no sound file.
int epgCacheLoad(int input, uint32_t frequency, uint16_t networkId, uint16_t transportStreamId);
void epgPause(int input);   // loaded: stops the schedule filter, state 1
void epgResume(int input);  // paused: starts it again, state 2

struct EpgCacheScan {
  bool banner = false;  // the banner matched
  bool sound = false;   // every byte after it belonged to a sound entry
  int entries = 0;      // sound entries with events (section_length above 15)
};
// Walks a cache image; calls take(section, length, user) for each sound entry with events.
EpgCacheScan epgCacheScan(const uint8_t* data, int32_t size, void (*take)(const uint8_t*, int, void*), void* user);
