// Fuzz target: arbitrary bytes as an event's descriptor loop (title, texts, extended slots, rating,
// genre, components) and, wrapped in an EIT section with a good CRC, as a section's event loop, whose
// linked services are also read (whole and cut short).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "broadcast/epg/dvb_event.h"
#include "broadcast/epg/eit_linkage.h"
#include "broadcast/epg/epg_table.h"
#include "broadcast/epg/event_descriptors.h"
#include "devices/demux/section_crc.h"
#include "fuzz_tables.h"
#include "runtime/text/wstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  useFuzzCharsetTables();
  if (size < 1 || size > 4096) return 0;
  int length = static_cast<int>(size - 1);
  const uint8_t* loop = data + 1;

  uint16_t flags = data[0];
  DVBEventLong* e = eventLongNew();
  eventLongFromDescriptors(e, loop, length, &flags);
  char16_t* extended = eventExtendedText(e);
  wstr_free(extended);
  if (e->minimumAge > 19 || e->genre > 15) __builtin_trap();
  eventDelete(e);
  DVBEvent* shortOnly = eventNew();
  eventTitleFromDescriptors(shortOnly, loop, length);
  eventDelete(shortOnly);

  // The same bytes as the event loop of a section (its length limited by the first byte).
  std::vector<uint8_t> s = {static_cast<uint8_t>(0x4E + data[0] % 34),
                            0xF0,
                            0,
                            0,
                            1,
                            0xC1,
                            static_cast<uint8_t>(data[0] & 1),
                            1,
                            0,
                            2,
                            0,
                            3,
                            0,
                            0x50};
  size_t events = size - 1 < 4000 ? size - 1 : 4000;
  s.insert(s.end(), loop, loop + events);
  size_t sectionLength = s.size() - 3 + 4;
  s[1] = static_cast<uint8_t>(0xF0 | sectionLength >> 8), s[2] = static_cast<uint8_t>(sectionLength);
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
  LinkedService links[kLinkedServicesMax];
  for (int length : {static_cast<int>(s.size()), static_cast<int>(s.size()) - data[0] % 64}) {
    const int n = eitLinkedServices(s.data(), length, links, kLinkedServicesMax);
    if (n < 0 || n > kLinkedServicesMax || (n > 0 && links[0].privateLength > kLinkagePrivateMax)) __builtin_trap();
  }
  EpgTable* table = epgTable_new();
  epgTable_addSection(table, s.data(), static_cast<int>(s.size()));
  epgTable_addSection(table, s.data(), static_cast<int>(s.size()) - data[0] % 64);  // held short
  epgTable_between(table, {3, 2, 1}, 0, 0xFFFFFFFFu, nullptr, nullptr);
  epgTable_delete(table);
  return 0;
}
