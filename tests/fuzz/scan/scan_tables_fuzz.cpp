// Fuzz target: arbitrary bytes as the body of a PMT, an SDT and a NIT section (header and CRC around
// them, as the SI manager hands out only whole sections) through the scanner's table readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "broadcast/scan/nit_reader.h"
#include "broadcast/scan/pmt_channel.h"
#include "broadcast/scan/sdt_step.h"

namespace {

// A section of the table with `body` after its 8-byte header; the CRC is not checked by the readers.
std::vector<uint8_t> section(uint8_t table, const uint8_t* body, size_t size) {
  size_t length = 5 + size + 4;
  std::vector<uint8_t> s = {
      table, static_cast<uint8_t>(0xB0 | ((length >> 8) & 0x0F)), static_cast<uint8_t>(length), 0x01, 0x01, 0xC1, 0x00,
      0x00};
  s.insert(s.end(), body, body + size);
  s.insert(s.end(), 4, 0);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1000) return 0;  // sections are at most 1024 bytes
  std::vector<uint8_t> pmt = section(0x02, data, size), sdt = section(0x42, data, size),
                       nit = section(0x40, data, size);
  SiTable* table = siTable_append(nullptr, pmt.data());
  if (Channel* c = channelFromPmt(1, 0x101, table)) {
    SdtWalk walk(sdt.data());
    for (SdtService s; walk.next(s);) {
      RecordText name;
      sdtServiceName(s, name);
      if (!sdtApply(c, s, walk.originalNetworkId(), walk.transportStreamId())) break;
    }
    object_delete(c);
  }
  siFreeTable(table);
  table = siTable_append(nullptr, nit.data());
  LcnTable* lcn = new LcnTable;
  lcnTableBuild(*lcn, table);
  delete lcn;
  NitWalk walk(nit.data());
  for (NitTransport t; walk.next(t);) {
    DescriptorWalk descriptors(t.descriptors);
    for (Descriptor d; descriptors.next(d);) {
      DeliveryParams params;
      uint16_t onid, tsid;
      deliveryParams(d, params);
      updateLinkage(d, &onid, &tsid);
    }
  }
  siFreeTable(table);
  return 0;
}
