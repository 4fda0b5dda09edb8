// Fuzz target: transport-stream packets -> demultiplexer section assembly -> SI manager stores and
// table rules -> the table decoders of si_dump over everything collected.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "devices/demux/demux.h"
#include "runtime/process.h"
#include "runtime/time/clock.h"
#include "si_json.h"

namespace {

void quietClock(int) {}
int64_t stillTime() { return 0; }

SectionList sectionsOf(const SiTable* t) {
  SectionList list;
  for (int i = 0; i < siTable_count(t); ++i) list.push_back(siTable_section(t, i));
  return list;
}

void decode(SiTable* t, std::string (*json)(const SectionList&)) {
  if (t) (void)json(sectionsOf(t));
  siFreeTable(t);
}

void decodeAll() {
  SiTable* pat = siGetPat(0);
  if (pat) {
    (void)json_pat(sectionsOf(pat));
    for (const uint8_t* s : sectionsOf(pat))
      for (int at = 8; at + 4 <= si_sectionTotal(s) - 4; at += 4) {
        SiTable* pmt = siGetPmt((s[at] << 8) | s[at + 1], 0);
        if (pmt) (void)json_pmt(sectionsOf(pmt), 0x100);
        siFreeTable(pmt);
      }
  }
  siFreeTable(pat);
  decode(siGetNit(0), json_nit);
  decode(siGetSdt(0), json_sdt);
  SiTable* all = nullptr;
  siWithStore(
      0,
      [](const SiStore* store, void* user) {
        *static_cast<SiTable**>(user) = siStore_copyMatching(store, "", nullptr, nullptr, 1 << 30);
      },
      &all);
  for (const uint8_t* s : sectionsOf(all)) {
    SectionList one = {s};
    int t = si_tableId(s);
    if (t == 0x01) (void)json_cat(one);
    if (t >= 0x4E && t <= 0x6F) (void)json_eit(one);
  }
  siFreeTable(all);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    process_init();
    clock_setListener(quietClock);
    // No time passes: time-outs, which the wall clock would make fire at random points of a replay,
    // never do, so every run of the corpus does the same work.
    demux_setClock(stillTime);
    return true;
  }();
  (void)ready;
  siStartInput(0, true);
  siSetScheduleWanted(true, 0, true);
  uint8_t packet[188];
  for (size_t at = 0; at + 188 <= size; at += 188) {
    std::memcpy(packet, data + at, 188);
    packet[0] = 0x47;  // the reader only hands on synchronised packets
    demux_processPacket(0, packet);
  }
  decodeAll();
  // A time section, whole or cut, through the decoder the tool uses.
  if (size >= 3 && (data[0] == 0x70 || data[0] == 0x73) && si_sectionValid(data, static_cast<int>(size)))
    (void)json_time(data, static_cast<int>(size));
  siStartInput(0, false);
  return 0;
}
