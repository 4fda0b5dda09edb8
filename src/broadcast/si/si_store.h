#pragma once
// The section store of one tuner input: entries named as si_entryName says, each one block of pool
// POOL_SIMAN holding the name (zero-terminated) directly followed by the whole section. EIT sections
// with events stay in the order of their first event's start; the rest keep arrival order. Not locked:
// the SI manager guards every store with its lock.
#include <cstdint>

#include "runtime/pool_list.h"

enum class SiPut { Stored, Replaced, Same, Failed };

struct SiStore {
  PoolList* entries = nullptr;
};

void siStore_open(SiStore* store);
void siStore_close(SiStore* store);  // frees every entry
// Stores a section under its name: an entry of that name and version keeps the stored copy (Same),
// another version is replaced in place (Replaced, *oldVersion set), else a new entry (Stored).
SiPut siStore_put(SiStore* store, const char* name, const uint8_t* section, int* oldVersion = nullptr);
const uint8_t* siStore_find(const SiStore* store, const char* name);
// Drops every entry whose name starts with the prefix.
void siStore_drop(SiStore* store, const char* prefix);
int siStore_count(const SiStore* store);

// A table handed out: copies of its sections in section order, each a block of POOL_SIMAN.
using SiTable = PoolList;
using SiNameOf = void (*)(int number, const void* key, char* name, int size);
// Whether sections 0..last_section_number of one table are all stored.
bool siStore_isComplete(const SiStore* store, SiNameOf nameOf, const void* key);
// Copies of sections 0..last_section_number of one table when every one is stored, else null.
SiTable* siStore_copyComplete(const SiStore* store, SiNameOf nameOf, const void* key);
// Copies of every entry whose name starts with prefix (and passes keep, when given), in store order,
// at most `limit`; null when there is none.
SiTable* siStore_copyMatching(const SiStore* store, const char* prefix, bool (*keep)(const uint8_t*, const void*),
                              const void* user, int limit);
SiTable* siTable_append(SiTable* table, const uint8_t* section);  // a copy; the table is made when null
void siFreeTable(SiTable* table);
int siTable_count(const SiTable* table);
const uint8_t* siTable_section(const SiTable* table, int index);
