/*
 * Implements the bounded section reads: every length taken from the bytes is clamped to the range
 * the caller gave.
 */
#include "broadcast/scan/si_loops.h"

#include "broadcast/si/si_section.h"

SiBytes si_payload(const uint8_t* section) {
  int total = si_sectionTotal(section);
  // 8 header bytes plus the 4-byte CRC make 12, so any shorter total yields an empty range.
  if (total < 12) return {section, section};
  return {section + 8, section + total - 4};
}

SiBytes si_takeLoop(const uint8_t*& at, const uint8_t* within) {
  if (at + 2 > within) {
    at = within;
    return {within, within};
  }
  int length = ((at[0] & 0x0F) << 8) | at[1];
  const uint8_t* begin = at + 2;
  const uint8_t* end = length <= within - begin ? begin + length : within;
  at = end;
  return {begin, end};
}

bool DescriptorWalk::next(Descriptor& d) {
  // The length byte is checked against the bytes left, so a body never reaches past end_.
  if (end_ - at_ < 2 || at_[1] > end_ - at_ - 2) {
    at_ = end_;
    return false;
  }
  d.tag = at_[0];
  d.body = {at_ + 2, at_ + 2 + at_[1]};
  at_ = d.body.end;
  return true;
}

uint32_t si_sectionCrc(const uint8_t* section) { return si_u32(section + si_sectionTotal(section) - 4); }
