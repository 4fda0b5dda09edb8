/*
 * Keeps each input's sections as named blocks in a pool list and hands out copies as tables.
 * siStore_put files a section by name and version, ordering EIT sections with events by start
 * time; lookups and drops walk the list by name; copyComplete and copyMatching build SiTable lists
 * of fresh section copies, which the caller frees with siFreeTable. Block and copy sizes are
 * recomputed from the name and the section header when freed, so they must match what was
 * allocated.
 */
#include "broadcast/si/si_store.h"

#include <cstring>

#include "broadcast/si/si_section.h"
#include "runtime/pool.h"

namespace {

// The name, its terminator, then the section: "CAT" with a 20-byte section takes 24 bytes.
int blockSize(const char* name, const uint8_t* section) {
  return static_cast<int>(std::strlen(name)) + 1 + si_sectionTotal(section);
}

char* makeBlock(const char* name, const uint8_t* section) {
  size_t nameBytes = std::strlen(name) + 1;
  char* block = static_cast<char*>(pool_alloc(POOL_SIMAN, blockSize(name, section)));
  if (!block) return nullptr;
  std::memcpy(block, name, nameBytes);
  std::memcpy(block + nameBytes, section, static_cast<size_t>(si_sectionTotal(section)));
  return block;
}

const uint8_t* sectionOf(const char* block) { return reinterpret_cast<const uint8_t*>(block + std::strlen(block) + 1); }

// The size is recomputed from the block itself and matches the one makeBlock allocated.
void freeBlock(char* block) { pool_free(POOL_SIMAN, block, blockSize(block, sectionOf(block))); }

// A linear search; a store that was never opened has no entries.
ListNode* findNode(const SiStore* store, const char* name) {
  if (!store->entries) return nullptr;
  for (ListNode* n = store->entries->first; n; n = n->next)
    if (std::strcmp(n->key, name) == 0) return n;
  return nullptr;
}

// Keeps walking back while the node is an EIT section with events that starts after the new one.
int startsBefore(void* value, void* nodeValue) {
  int64_t mine = si_firstEventStart(sectionOf(static_cast<char*>(value)));
  int64_t theirs = si_firstEventStart(sectionOf(static_cast<char*>(nodeValue)));
  // A node without events returns 0 and stops the walk.
  return theirs >= 0 && mine < theirs ? 1 : 0;
}

SiTable* appendCopy(SiTable* table, const uint8_t* section) {
  if (!table) table = list_create();
  if (!table) return nullptr;
  int total = si_sectionTotal(section);
  void* copy = pool_alloc(POOL_SIMAN, total);
  // A failed copy returns the table without this section, so a table can come back shorter than
  // asked.
  if (!copy) return table;
  std::memcpy(copy, section, static_cast<size_t>(total));
  list_append(table, nullptr, copy);
  return table;
}

}  // namespace

void siStore_open(SiStore* store) {
  if (!store->entries) store->entries = list_create();
}

void siStore_close(SiStore* store) {
  if (!store->entries) return;
  for (ListNode* n = store->entries->first; n; n = n->next) freeBlock(static_cast<char*>(n->value));
  list_destroy(store->entries);
  store->entries = nullptr;
}

SiPut siStore_put(SiStore* store, const char* name, const uint8_t* section, int* oldVersion) {
  siStore_open(store);
  if (!store->entries) return SiPut::Failed;
  ListNode* node = findNode(store, name);
  // Equal version numbers count as the same section; the stored bytes are kept even if the new
  // ones differ.
  if (node && si_version(sectionOf(static_cast<char*>(node->value))) == si_version(section)) return SiPut::Same;
  char* block = makeBlock(name, section);
  if (!block) return SiPut::Failed;  // out of memory: the section is dropped
  if (node) {
    char* old = static_cast<char*>(node->value);
    if (oldVersion) *oldVersion = si_version(sectionOf(old));
    // The key points into the block too, so it moves to the new block before the old one is freed.
    node->key = block;
    node->value = block;
    freeBlock(old);
    return SiPut::Replaced;
  }
  // Only new entries are placed by start time; a replaced entry keeps its place.
  bool ordered = si_firstEventStart(section) >= 0;
  ListNode* added = ordered ? list_insertOrdered(store->entries, block, block, startsBefore)
                            : list_append(store->entries, block, block);
  if (!added) {
    freeBlock(block);
    return SiPut::Failed;
  }
  return SiPut::Stored;
}

const uint8_t* siStore_find(const SiStore* store, const char* name) {
  ListNode* node = findNode(store, name);
  return node ? sectionOf(static_cast<char*>(node->value)) : nullptr;
}

void siStore_drop(SiStore* store, const char* prefix) {
  if (!store->entries) return;
  size_t n = std::strlen(prefix);
  for (ListNode* node = store->entries->first; node;) {
    // Saved before the removal unlinks the node.
    ListNode* next = node->next;
    if (std::strncmp(node->key, prefix, n) == 0) {
      freeBlock(static_cast<char*>(node->value));
      list_remove(store->entries, node);
    }
    node = next;
  }
}

int siStore_count(const SiStore* store) { return store->entries ? list_count(store->entries) : 0; }

bool siStore_isComplete(const SiStore* store, SiNameOf nameOf, const void* key) {
  char name[64];
  nameOf(0, key, name, sizeof name);
  const uint8_t* first = siStore_find(store, name);
  if (!first) return false;
  // Section 0 gives last_section_number; with 2, the names for 1 and 2 must also be found, and a
  // missing section 0 fails at once.
  for (int i = 1; i <= si_lastSectionNumber(first); ++i) {
    nameOf(i, key, name, sizeof name);
    if (!siStore_find(store, name)) return false;
  }
  return true;
}

SiTable* siStore_copyComplete(const SiStore* store, SiNameOf nameOf, const void* key) {
  if (!siStore_isComplete(store, nameOf, key)) return nullptr;
  char name[64];
  nameOf(0, key, name, sizeof name);
  // The copies follow section-number order, not store order.
  int last = si_lastSectionNumber(siStore_find(store, name));
  SiTable* table = nullptr;
  for (int i = 0; i <= last; ++i) {
    nameOf(i, key, name, sizeof name);
    table = appendCopy(table, siStore_find(store, name));
  }
  return table;
}

SiTable* siStore_copyMatching(const SiStore* store, const char* prefix, bool (*keep)(const uint8_t*, const void*),
                              const void* user, int limit) {
  if (!store->entries) return nullptr;
  SiTable* table = nullptr;
  size_t n = std::strlen(prefix);
  int count = 0;
  // The limit counts copied sections, after both the prefix and keep have passed them.
  for (ListNode* node = store->entries->first; node && count < limit; node = node->next) {
    if (std::strncmp(node->key, prefix, n) != 0) continue;
    const uint8_t* s = sectionOf(static_cast<char*>(node->value));
    if (keep && !keep(s, user)) continue;
    table = appendCopy(table, s);
    ++count;
  }
  return table;
}

SiTable* siTable_append(SiTable* table, const uint8_t* section) { return appendCopy(table, section); }

void siFreeTable(SiTable* table) {
  if (!table) return;
  // Each copy is freed with the size read from its own header, as appendCopy allocated it.
  for (ListNode* n = table->first; n; n = n->next)
    pool_free(POOL_SIMAN, n->value, si_sectionTotal(static_cast<uint8_t*>(n->value)));
  list_destroy(table);
}

int siTable_count(const SiTable* table) { return table ? list_count(table) : 0; }

const uint8_t* siTable_section(const SiTable* table, int index) {
  if (!table) return nullptr;
  ListNode* n = table->first;
  // Walks from the start on each call; an index past the end gives null.
  for (; n && index > 0; --index) n = n->next;
  return n ? static_cast<const uint8_t*>(n->value) : nullptr;
}
