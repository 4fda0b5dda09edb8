#pragma once
// Hand-made subtitle segments for the tests: each segment kind from its fields, pixel code strings
// bit by bit, and the PES payload that carries them.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace subtest {

using Bytes = std::vector<uint8_t>;

class Bits {
 public:
  Bits& put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      cur_ = uint8_t(cur_ << 1 | (value >> i & 1));
      if (++n_ == 8) out_.push_back(cur_), cur_ = 0, n_ = 0;
    }
    return *this;
  }
  Bytes bytes() {
    while (n_) put(0, 1);
    return out_;
  }

 private:
  Bytes out_;
  uint8_t cur_ = 0;
  int n_ = 0;
};

inline void u16(Bytes& b, unsigned v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }

inline Bytes segment(unsigned type, unsigned page, const Bytes& body) {
  Bytes s = {0x0F, uint8_t(type)};
  u16(s, page), u16(s, unsigned(body.size()));
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

inline Bytes pes(std::initializer_list<Bytes> segments) {
  Bytes p = {0x20, 0x00};
  for (const Bytes& s : segments) p.insert(p.end(), s.begin(), s.end());
  p.push_back(0xFF);
  return p;
}

struct Placed {
  unsigned id, x, y;
};

constexpr unsigned kNormal = 0, kAcquisition = 1, kModeChange = 2;

inline Bytes pageComposition(unsigned page, unsigned timeout, unsigned version, unsigned state,
                             std::initializer_list<Placed> regions) {
  Bytes b = {uint8_t(timeout), uint8_t(version << 4 | state << 2)};
  for (const Placed& r : regions) b.push_back(uint8_t(r.id)), b.push_back(0), u16(b, r.x), u16(b, r.y);
  return segment(0x10, page, b);
}

struct Region {
  unsigned id = 0, version = 0;
  bool fill = false;
  unsigned width = 8, height = 2, depthCode = 1, clut = 0, fillCode = 0;
  std::vector<Placed> objects;
};

inline Bytes regionComposition(unsigned page, const Region& r) {
  Bytes b = {uint8_t(r.id), uint8_t(r.version << 4 | (r.fill ? 8 : 0))};
  u16(b, r.width), u16(b, r.height);
  b.push_back(uint8_t(r.depthCode << 2)), b.push_back(uint8_t(r.clut));
  b.push_back(uint8_t(r.fillCode)), b.push_back(uint8_t((r.fillCode & 0xF) << 4 | (r.fillCode & 3) << 2));
  for (const Placed& o : r.objects) u16(b, o.id), u16(b, o.x & 0xFFF), u16(b, o.y & 0xFFF);
  return segment(0x11, page, b);
}

// A CLUT entry in full range for the tables of `flags` (0x80 2-bit, 0x40 4-bit, 0x20 8-bit).
struct Entry {
  unsigned id, flags, y, cr, cb, t;
};

inline Bytes clutDefinition(unsigned page, unsigned id, unsigned version, std::initializer_list<Entry> entries,
                            const Bytes& raw = {}) {
  Bytes b = {uint8_t(id), uint8_t(version << 4)};
  for (const Entry& e : entries)
    b.insert(b.end(), {uint8_t(e.id), uint8_t(e.flags | 1), uint8_t(e.y), uint8_t(e.cr), uint8_t(e.cb), uint8_t(e.t)});
  b.insert(b.end(), raw.begin(), raw.end());
  return segment(0x12, page, b);
}

// A pixel-coded object; an empty bottom field repeats the top one.
inline Bytes objectData(unsigned page, unsigned id, const Bytes& top, const Bytes& bottom = {},
                        bool nonModifying = false) {
  Bytes b;
  u16(b, id);
  b.push_back(nonModifying ? 0x02 : 0x00);
  u16(b, unsigned(top.size())), u16(b, unsigned(bottom.size()));
  b.insert(b.end(), top.begin(), top.end());
  b.insert(b.end(), bottom.begin(), bottom.end());
  return segment(0x13, page, b);
}

inline Bytes displayDefinition(unsigned page, unsigned width, unsigned height) {
  Bytes b = {0x00};
  u16(b, width - 1), u16(b, height - 1);
  return segment(0x14, page, b);
}

inline Bytes endOfDisplaySet(unsigned page) { return segment(0x80, page, {}); }

// One line of a 2-bit string: single pixel codes 1..3, then the end of the string and of the line.
inline Bytes twoBitLine(std::initializer_list<unsigned> codes) {
  Bits b;
  b.put(0x10, 8);
  for (unsigned c : codes) b.put(c, 2);
  b.put(0, 2).put(0, 1).put(0, 1).put(0, 2);
  Bytes out = b.bytes();
  out.push_back(0xF0);
  return out;
}

}  // namespace subtest
