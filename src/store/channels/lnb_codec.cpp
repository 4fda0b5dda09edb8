/*
 * Reads and writes the image of an LNB record one field at a time. lnbRead and lnbWrite visit the
 * same fields in the same order and widths, so a change to one must be mirrored in the other.
 * Reading starts with a header check that also yields the record id, and the result comes from
 * recordFinish.
 */
#include "store/channels/codecs.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

Object* lnbRead(RecordIn& in) {
  uint32_t id;
  // An image of another class, or one with id 0, yields null before any record is allocated.
  if (!readImageHeader(in, LNB::kClassId, id) || id == 0) return nullptr;
  auto* l = recordNew<LNB>(id);
  if (!l) return nullptr;
  for (uint32_t* v : {&l->creation, &l->type, &l->lowOscillator, &l->highOscillator, &l->voltage1, &l->voltage0})
    in.u32(*v);
  in.i32(l->tone);
  in.u32(l->bandSwitch);
  in.u32(l->positioner);
  for (uint32_t& p : l->positions) in.u32(p);
  for (int16_t* v : {&l->positionerSetting, &l->usalsOffset, &l->positionerSetting304, &l->positionerSetting306,
                     &l->limitEast, &l->limitWest})
    in.i16(*v);
  for (uint32_t& p : l->switchParameter) in.u32(p);
  for (uint32_t* v : {&l->setting324, &l->setting328, &l->singleCable}) in.u32(*v);
  in.i32(l->singleCable336);
  in.i32(l->singleCable340);
  in.u32(l->userBandCount);
  for (int32_t& b : l->userBands) in.i32(b);
  in.bytes(l->inputUserBand, 3);
  in.bytes(l->inputSingleCableMode, 3);
  in.bytes(l->reserved, 2);
  for (uint32_t& s : l->settings388) in.u32(s);
  // The individual field reads are not checked here; what the caller gets is whatever recordFinish
  // returns for the stream and the new record.
  return recordFinish(in, l);
}

int lnbWrite(RecordOut& out, const Object* record) {
  auto* l = static_cast<const LNB*>(record);
  // The header carries the serial, which lnbRead takes back as the record id and requires to be
  // non-zero.
  writeImageHeader(out, LNB::kClassId, kLnbImage, l->serial);
  for (uint32_t v : {l->creation, l->type, l->lowOscillator, l->highOscillator, l->voltage1, l->voltage0}) out.u32(v);
  out.i32(l->tone);
  out.u32(l->bandSwitch);
  out.u32(l->positioner);
  for (uint32_t p : l->positions) out.u32(p);
  for (int16_t v : {l->positionerSetting, l->usalsOffset, l->positionerSetting304, l->positionerSetting306,
                    l->limitEast, l->limitWest})
    out.i16(v);
  for (uint32_t p : l->switchParameter) out.u32(p);
  for (uint32_t v : {l->setting324, l->setting328, l->singleCable}) out.u32(v);
  out.i32(l->singleCable336);
  out.i32(l->singleCable340);
  out.u32(l->userBandCount);
  for (int32_t b : l->userBands) out.i32(b);
  out.bytes(l->inputUserBand, 3);
  out.bytes(l->inputSingleCableMode, 3);
  out.bytes(l->reserved, 2);
  for (uint32_t s : l->settings388) out.u32(s);
  // Always reports success, because the individual field writes return no status to check.
  return 1;
}
