/*
 * Reads transport records in two layouts of one packed word and writes only the newer layout.
 * There is no image header here: the id comes first. readCommon reads the shared fields and the
 * packed word, taking the symbol rate from bits 0 to 15 and FEC from bits 16 to 23. Each reader
 * then unpacks the flag bits its layout keeps in bits 24 to 31.
 */
#include "store/channels/codecs.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// The packed word keeps FEC in 8 bits: 0xFF stands for automatic.
uint16_t fecFromByte(uint32_t byte) { return byte == 0xFF ? kFecAutomatic : static_cast<uint16_t>(byte); }
// Any value over 0xFF is written as 0xFF, which reads back as kFecAutomatic.
uint32_t fecToByte(uint16_t fec) { return fec > 0xFF ? 0xFF : fec; }

Transport* readCommon(RecordIn& in, uint32_t& word) {
  uint32_t id;
  if (!in.u32(id) || id == 0) return nullptr;  // id 0 is never given
  auto* t = recordNew<Transport>(id);
  if (!t) return nullptr;
  in.u16(t->networkId);
  in.u16(t->transportStreamId);
  in.u32(t->satelliteId);
  in.u32(t->frequency);
  in.u32(word);
  t->symbolRate = static_cast<uint16_t>(word);
  t->fec = fecFromByte(word >> 16 & 0xFF);
  return t;
}

}  // namespace

Object* transportRead(RecordIn& in) {
  uint32_t word = 0;
  Transport* t = readCommon(in, word);
  if (!t) return nullptr;
  t->flagA = word >> 24 & 1;
  t->polarisation = word >> 25 & 3;
  t->flagB = word >> 27 & 1;
  t->rediscovered = word >> 28 & 1;
  t->code = word >> 29 & 7;
  return recordFinish(in, t);
}

Object* transportReadV0(RecordIn& in) {
  uint32_t word = 0;
  Transport* t = readCommon(in, word);
  if (!t) return nullptr;
  t->polarisation = word >> 24 & 3;  // three bits stored, four values in use
  t->flagB = word >> 27 & 1;
  t->code = word >> 28 & 7;
  return recordFinish(in, t);
}

int transportWrite(RecordOut& out, const Object* record) {
  auto* t = static_cast<const Transport*>(record);
  out.u32(t->serial);
  out.u16(t->networkId);
  out.u16(t->transportStreamId);
  out.u32(t->satelliteId);
  out.u32(t->frequency);
  // Example: symbol rate 27500, FEC 3, polarisation 1 and all else 0 give 27500 | 3 << 16 | 1 <<
  // 25 = 33778540. A record read by transportReadV0 is written back in this newer layout.
  out.u32(t->symbolRate | fecToByte(t->fec) << 16 | uint32_t{t->flagA} << 24 | uint32_t{t->polarisation & 3u} << 25 |
          uint32_t{t->flagB} << 27 | uint32_t{t->rediscovered} << 28 | uint32_t{t->code & 7u} << 29);
  return 1;
}
