#pragma once
// The service-information manager: collects PAT, CAT, PMT, NIT, SDT, EIT and TDT/TOT of each tuner
// input into that input's section store, keeps a section until its version changes, and tells the
// monitored service's owner when a table it depends on changes. Tables are read once per tuning and
// their filters freed, except those of the monitored service (PAT, SDT, its PMT; the picture-in-picture
// program's PMT), which stay filtered while it is monitored. One lock guards all of it; callbacks and
// hooks are called without it.
#include <cstdint>

#include "broadcast/si/si_store.h"

constexpr int kSiInputs = 2;
constexpr int kSiPmtGroups = 16, kSiPmtGroupPrograms = 64;

// Monitor message types.
constexpr int SI_PAT_CHANGED = 0, SI_CAT_CHANGED = 1, SI_PMT_CHANGED = 2, SI_NIT_CHANGED = 64, SI_SDT_CHANGED = 66;

// Told a table (a copy, freed by the manager after the call) with the message type it answers.
using SiTableCallback = void (*)(int type, const SiTable* table);
using SiAcceptHook = int (*)(const uint8_t* section, int length);  // 0 ignores a time section
// Seams to the layers that own these facts: the disk (EPG cache owns the schedule filter then) and the
// product variant (the clock's year rule).
using SiDiskPresentHook = bool (*)();
void siSetDiskPresentHook(SiDiskPresentHook hook);
void siSetProductVariant(int variant);

int siStartInput(int input, bool startFilters);
int siMonitorService(int program, SiTableCallback callback, int input);
int siMonitorPip(int program, SiTableCallback callback, int input);
SiTable* siGetPat(int input);
SiTable* siGetPmt(int program, int input);
SiTable* siGetNit(int input);
SiTable* siGetSdt(int input);
SiTable* siGetCat(int input);
SiTable* siGetEitPf(int serviceId, int input);
SiTable* siGetEitPfOther(int networkId, int transportStreamId, int serviceId, int input);
SiTable* siGetScheduleOfService(int serviceId, int input);
SiTable* siFindEvent(int serviceId, int eventId, int input);
// The next up to 100 schedule sections (0x50-0x5F) from the input's cursor; null at the end, after
// which the cursor starts again. Only with a disk or while the schedule is wanted.
SiTable* siNextScheduleBatch(int input);
// Up to 100 event sections (0x4E, 0x50-0x5F), from the first whose last event ends at or after time.
SiTable* siScheduleFrom(int input, int64_t time);
// One-shot multi-section read: sections in the "MUL" store until 0..last_section_number are all in
// (each awaited up to 2000 ms); the table in section order, or null.
SiTable* siReadAll(uint16_t pid, int table, int extension, int input);
SiTable* siReadSection(uint16_t pid, int table, int extension, int input);  // one-shot, waits up to 500 ms
int siSetScheduleWanted(bool on, int input, bool force);
void siSetAcceptHook(SiAcceptHook hook);
// Tells the monitor that an input restarted (message input * 256 + 255): it restarts the monitored
// program's PMT, the SDT and the CAT filters there, and refreshes them after every 10 s of quiet.
void siInputRestarted(int input);
bool siPatSeen(int input);
bool siClockSet(int input);

// The demultiplexer's callback for every filter of this manager (for tests and fuzzing: a section
// given here is handled as if the filter had delivered it).
void siSectionArrived(int filter, const uint8_t* section, int length);
// Stores a section of an input by the store rules, without filters or notifications (tools, fuzzing).
SiPut siStoreSection(int input, const uint8_t* section, int length);
// The EPG cache's state of an input (0 saved, 1 paused with the schedule filter stopped, 2 loaded with
// the filter running), kept with the input for the cache.
int siEpgCacheState(int input);
void siSetEpgCacheState(int input, int state);
// Drops every schedule section (tables 0x50-0x6F) of the input.
void siDropSchedule(int input);
// Runs fn on the input's store under the manager's lock.
void siWithStore(int input, void (*fn)(const SiStore* store, void* user), void* user);
