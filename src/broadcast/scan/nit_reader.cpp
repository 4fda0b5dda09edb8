/*
 * Decodes NIT sections using the SI loop helpers. NitWalk steps through one section's transport
 * entries, and lcnTableBuild gathers logical channel numbers from all sections into a fixed table
 * that lcnLookup searches. deliveryParams turns a satellite, cable or terrestrial delivery
 * descriptor into channel-database units, and updateLinkage recognises this receiver's
 * software-update link. The functions only read through the pointers they are given and keep no
 * state beyond the walk position.
 */
#include "broadcast/scan/nit_reader.h"

#include "broadcast/si/si_section.h"
#include "store/channels/records.h"

namespace {

// Reads `digits` BCD nibbles, high nibble first, and clamps any nibble above 9 to 9: bytes 0x03
// 0x46 0x00 0x00 with 8 digits give 3460000.
uint32_t bcdDigits(const uint8_t* p, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int nibble = (p[i / 2] >> (i % 2 ? 0 : 4)) & 15;
    v = v * 10 + static_cast<uint32_t>(nibble > 9 ? 9 : nibble);
  }
  return v;
}

uint16_t cableModulation(int code) {
  switch (code) {
    case 1:
      return 16;
    case 2:
      return 32;
    case 3:
      return 64;
    case 4:
      return 128;
    case 5:
      return 31;  // 256-QAM
    default:
      return 0x3FFF;
  }
}

}  // namespace

NitWalk::NitWalk(const uint8_t* section) {
  SiBytes payload = si_payload(section);
  const uint8_t* at = payload.at;
  // The network descriptor loop comes first; this call moves `at` past it, so the next call starts
  // at the transport loop.
  network_ = si_takeLoop(at, payload.end);
  // The transport loop length: its entries are held to the section.
  SiBytes loop = si_takeLoop(at, payload.end);
  at_ = loop.at, end_ = loop.end;
}

bool NitWalk::next(NitTransport& t) {
  // An entry needs six bytes: the transport stream id, the original network id and the descriptor
  // loop length.
  if (end_ - at_ < 6) return false;
  t.transportStreamId = static_cast<uint16_t>(si_u16(at_));
  t.originalNetworkId = static_cast<uint16_t>(si_u16(at_ + 2));
  // Skips the two ids; si_takeLoop then takes the loop length and its descriptors, which leaves
  // at_ on the next entry.
  at_ += 4;
  t.descriptors = si_takeLoop(at_, end_);
  return true;
}

void lcnTableBuild(LcnTable& table, const SiTable* nit) {
  // Each build starts from an empty table. Entries of all sections are appended in order,
  // duplicates included, so lcnLookup returns the first one.
  table.count = 0;
  for (int i = 0; i < siTable_count(nit); ++i) {
    NitWalk walk(siTable_section(nit, i));
    for (NitTransport t; walk.next(t);) {
      DescriptorWalk descriptors(t.descriptors);
      for (Descriptor d; descriptors.next(d);) {
        if (d.tag != 0x83) continue;
        // Each entry is four bytes: the service id, then a 16-bit field whose low 10 bits are the
        // channel number.
        for (const uint8_t* p = d.body.at; d.body.end - p >= 4 && table.count < kLcnEntries; p += 4)
          table.entries[table.count++] = {t.originalNetworkId, t.transportStreamId, static_cast<uint16_t>(si_u16(p)),
                                          static_cast<uint16_t>(si_u16(p + 2) & 0x3FF)};
      }
    }
  }
}

int lcnLookup(const LcnTable& table, uint16_t transportStreamId, uint16_t serviceId) {
  // Only the transport stream id and service id are compared; the original network id is not.
  for (int i = 0; i < table.count; ++i)
    if (table.entries[i].transportStreamId == transportStreamId && table.entries[i].serviceId == serviceId)
      return table.entries[i].lcn;
  return -1;
}

bool deliveryParams(const Descriptor& d, DeliveryParams& out) {
  const uint8_t* p = d.body.at;
  if (d.tag == 0x44 && d.body.size() >= 11) {
    out = {};
    out.satelliteId = 3700;
    // Cable example: 03460000 in 100 Hz units, divided by 10, gives 346000 kHz.
    out.frequency = bcdDigits(p, 8) / 10;  // 100 Hz units
    out.fec = cableModulation(p[6]);
    // Symbol rate example: digits 0275000 (bytes 0x02 0x75 0x00 plus the high nibble of the next
    // byte), divided by 10, give 27500 ksym/s.
    out.symbolRate = static_cast<uint16_t>(bcdDigits(p + 7, 7) / 10);  // 100 sym/s units
    return true;
  }
  if (d.tag == 0x43 && d.body.size() >= 11) {
    // FEC_inner codes 1/2, 2/3, 3/4, 5/6, 7/8, 8/9, 3/5, 4/5 as the channel database's FEC bits.
    static constexpr uint16_t kFecBits[9] = {kFecAutomatic, 1, 2, 4, 8, 16, 32, 64, 128};
    static constexpr uint8_t kPolarisation[4] = {1, 0, 2, 3};  // horizontal, vertical, left, right
    out = {};
    out.satelliteId = 0;                    // the satellite being scanned
    // Satellite example: 01172750 in 10 kHz units, divided by 100, gives 11727 MHz.
    out.frequency = bcdDigits(p, 8) / 100;  // 10 kHz units
    // The two bits below the top bit of byte 6 give the polarisation, remapped so that code 0
    // becomes 1 as DeliveryParams counts it.
    out.polarisation = kPolarisation[(p[6] >> 5) & 3];
    out.symbolRate = static_cast<uint16_t>(bcdDigits(p + 7, 7) / 10);  // 100 sym/s units
    int fec = p[10] & 0x0F;
    // FEC code 0, and any code of 9 or more, both give kFecAutomatic.
    out.fec = fec < 9 ? kFecBits[fec] : kFecAutomatic;
    return true;
  }
  if (d.tag == 0x5A && d.body.size() >= 11) {
    static constexpr uint16_t kConstellation[4] = {1, 16, 64, 0x3FFF};
    static constexpr uint8_t kHierarchy[4] = {0, 2, 1, 3};
    out = {};
    out.satelliteId = 3600;
    out.frequency = si_u32(p) / 100;  // 10 Hz units
    int bandwidth = p[4] >> 5;
    // Bandwidth codes 4 to 7 all become 4.
    out.symbolRate = static_cast<uint16_t>(bandwidth <= 3 ? bandwidth : 4);
    out.fec = kConstellation[p[5] >> 6];
    out.polarisation = kHierarchy[(p[5] >> 3) & 3];  // the in-depth interleaver bit is not a hierarchy
    return true;
  }
  return false;
}

bool updateLinkage(const Descriptor& d, uint16_t* onid, uint16_t* tsid) {
  // Body layout: transport stream id, original network id, service id, then the linkage type at
  // byte 6. Type 9 carries an OUI loop whose length is at byte 7.
  if (d.tag != 0x4A || d.body.size() < 8 || d.body.at[6] != 0x09) return false;
  const uint8_t* p = d.body.at + 7;
  // The OUI entries are limited both by the stated loop length and by the end of the descriptor.
  SiBytes entries = SiBytes{p + 1, d.body.end}.first(p[0]);
  // Each entry is a three-byte OUI and a selector length byte, followed by that many selector
  // bytes.
  for (const uint8_t* e = entries.at; entries.end - e >= 4; e += 4 + e[3]) {
    uint32_t oui = (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | e[2];
    // Only an entry with this receiver's OUI and an empty selector counts.
    if (oui == kUpdateOui && e[3] == 0) {
      *tsid = static_cast<uint16_t>(si_u16(d.body.at));
      *onid = static_cast<uint16_t>(si_u16(d.body.at + 2));
      return true;
    }
    // A selector that runs past the loop ends the search rather than stepping beyond it.
    if (e[3] > entries.end - e - 4) break;
  }
  return false;
}
