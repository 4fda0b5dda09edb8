#pragma once
// Bounded walks over the loops of PSI/SI sections: every length read from a section is held to the
// loop, descriptor or section that encloses it, so a damaged or hostile length ends the walk instead
// of reading past the end.
#include <cstdint>

// A byte range [at, end).
struct SiBytes {
  const uint8_t* at = nullptr;
  const uint8_t* end = nullptr;
  int size() const { return static_cast<int>(end - at); }
  // The first n bytes (fewer when the range is shorter).
  SiBytes first(int n) const { return {at, n < size() ? at + n : end}; }
};

// The payload of a whole section: after its 8-byte long header, before its CRC_32. Empty for a section
// too short to have one.
SiBytes si_payload(const uint8_t* section);
// A 12-bit loop length at `at` (low four bits of the first byte) and the loop that follows it, cut
// to `within`; `at` moves past the loop.
SiBytes si_takeLoop(const uint8_t*& at, const uint8_t* within);

struct Descriptor {
  int tag = 0;
  SiBytes body;
};

// Walks the descriptors of a loop. A descriptor whose length runs past the loop ends the walk.
class DescriptorWalk {
 public:
  explicit DescriptorWalk(SiBytes loop) : at_(loop.at), end_(loop.end) {}
  bool next(Descriptor& d);

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

inline int si_u16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
inline int si_pidAt(const uint8_t* p) { return ((p[0] & 0x1F) << 8) | p[1]; }
inline uint32_t si_u32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// The CRC_32 that ends a section.
uint32_t si_sectionCrc(const uint8_t* section);
