// Event-table getters, the CAT and one-shot section reads.
#include <cstring>
#include <mutex>
#include <vector>

#include "broadcast/si/si_internal.h"
#include "broadcast/si/si_section.h"
#include "runtime/process.h"

namespace {

struct EitKey {
  int table, table2;  // accepted table id range
  int serviceId, tsid, onid;
  int eventId;
};

// A section matches when its table id is in range and its extension equals the service id. When
// tsid >= 0, bytes 8-11 must also hold that transport stream id and original network id. When
// eventId >= 0, the event loop from byte 14 is walked, each event taking 12 bytes plus its
// descriptors_loop_length, until the CRC.
bool eitMatches(const uint8_t* s, const void* user) {
  const EitKey* k = static_cast<const EitKey*>(user);
  int t = si_tableId(s);
  if (t < k->table || t > k->table2 || si_extension(s) != k->serviceId) return false;
  if (k->tsid >= 0 && (((s[8] << 8) | s[9]) != k->tsid || ((s[10] << 8) | s[11]) != k->onid)) return false;
  if (k->eventId < 0) return true;
  for (int at = 14; at + 12 <= si_sectionTotal(s) - 4;) {
    if (((s[at] << 8) | s[at + 1]) == k->eventId) return true;
    at += 12 + (((s[at + 10] & 0x0F) << 8) | s[at + 11]);
  }
  return false;
}

// The copy is made under the manager's lock, so the demultiplexer callbacks cannot change the
// store while it is read. limit is 1 for siFindEvent and 1 << 30 for the other getters.
SiTable* copyMatching(int input, const char* prefix, const EitKey& key, int limit) {
  if (input < 0 || input >= kSiInputs) return nullptr;
  std::lock_guard lock(si_state().lock);
  return siStore_copyMatching(&si_state().inputs[input].store, prefix, eitMatches, &key, limit);
}

// One-shot reads: the result slot of each filter.
struct ReadSlot {
  std::vector<uint8_t> section;
  bool done = false;
};
std::mutex g_readLock;
ReadSlot g_reads[kDemuxFilters];

// Runs on the demultiplexer's callback. A null (time-out) or invalid section leaves the slot empty
// but still marks it done, so the waiting reader stops.
void readArrived(int filter, const uint8_t* s, int length) {
  std::lock_guard lock(g_readLock);
  if (s && si_sectionValid(s, length)) g_reads[filter].section.assign(s, s + length);
  g_reads[filter].done = true;
}

}  // namespace

SiTable* siGetEitPf(int serviceId, int input) {
  return copyMatching(input, "EITPF_0000_0000_", {0x4E, 0x4E, serviceId, -1, -1, -1}, 1 << 30);
}

SiTable* siGetEitPfOther(int networkId, int transportStreamId, int serviceId, int input) {
  return copyMatching(input, "EITPF_", {0x4F, 0x4F, serviceId, transportStreamId, networkId, -1}, 1 << 30);
}

SiTable* siGetScheduleOfService(int serviceId, int input) {
  return copyMatching(input, "EIT_SCHED_", {0x50, 0x5F, serviceId, -1, -1, -1}, 1 << 30);
}

SiTable* siFindEvent(int serviceId, int eventId, int input) {
  return copyMatching(input, "EIT", {0x4E, 0x5F, serviceId, -1, -1, eventId}, 1);
}

SiTable* siReadSection(uint16_t pid, int table, int extension, int input) {
  int f;
  {
    std::lock_guard lock(g_readLock);
    // The input is the owner, so a PID the input already filters is refused at once.
    f = si_startFilter(input, pid, static_cast<uint16_t>(table), extension, 500, DEMUX_ONE_SHOT, readArrived);
    if (f < 0) return nullptr;
    // The filter is started and its slot reset while g_readLock is held. readArrived needs the
    // same lock, so a section arriving at once cannot be erased by the reset.
    g_reads[f] = ReadSlot{};
  }
  SiTable* result = nullptr;
  // Polls up to 100 times at 5 ms, about the filter's 500 ms time-out. The filter is freed on
  // every way out, whether a result came or not.
  for (int waited = 0; waited < 100; ++waited) {
    {
      std::lock_guard lock(g_readLock);
      if (g_reads[f].done) {
        if (!g_reads[f].section.empty()) result = siTable_append(nullptr, g_reads[f].section.data());
        break;
      }
    }
    process_sleep(5);
  }
  demux_free(f);
  return result;
}

SiTable* siGetCat(int input) {
  auto catName = [](int, const void*, char* name, int size) { std::strncpy(name, "CAT", static_cast<size_t>(size)); };
  SiTable* cat = si_copyTable(input, catName, nullptr);
  // When the store holds no complete CAT, up to two one-shot reads of PID 0x0001 are tried.
  for (int i = 0; i < 2 && !cat; ++i) cat = siReadSection(0x0001, 0x01, -1, input);
  return cat;
}
