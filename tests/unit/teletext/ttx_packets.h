#pragma once
// Teletext packets, data units and transport packets built for the tests, as a broadcaster sends
// them (bytes least significant bit first, Hamming 8/4 and odd parity).
#include <cstdint>
#include <string>
#include <vector>

namespace ttxtest {

using Bytes = std::vector<uint8_t>;

inline uint8_t reverse(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = uint8_t(r | ((b >> i & 1) << (7 - i)));
  return r;
}

// The Hamming 8/4 byte of four data bits as sent.
inline uint8_t ham(int d) {
  const int d1 = d & 1, d2 = d >> 1 & 1, d3 = d >> 2 & 1, d4 = d >> 3 & 1;
  const int p1 = 1 ^ d1 ^ d3 ^ d4, p2 = 1 ^ d1 ^ d2 ^ d4, p3 = 1 ^ d1 ^ d2 ^ d3;
  const int p4 = 1 ^ p1 ^ d1 ^ p2 ^ d2 ^ p3 ^ d3 ^ d4;
  return reverse(uint8_t(p1 | d1 << 1 | p2 << 2 | d2 << 3 | p3 << 4 | d3 << 5 | p4 << 6 | d4 << 7));
}

// A seven-bit character with odd parity, as sent.
inline uint8_t odd(uint8_t c) {
  c &= 0x7F;
  return reverse(__builtin_popcount(c) % 2 ? c : uint8_t(c | 0x80));
}

// The 42 bytes of a packet: address of magazine and row, then the 40 bytes.
inline Bytes address(int magazine, int row) { return {ham((magazine & 7) | (row & 1) << 3), ham(row >> 1)}; }

// Row `row` of the magazine with `text` (padded with blanks, bytes below 0x20 pass as codes).
inline Bytes rowPacket(int magazine, int row, const std::string& text) {
  Bytes p = address(magazine, row);
  for (int c = 0; c < 40; ++c) p.push_back(odd(c < int(text.size()) ? uint8_t(text[size_t(c)]) : ' '));
  return p;
}

struct Header {
  int magazine = 1, tens = 0, units = 0;
  int subcode = 0;
  bool erase = true, serial = false, subtitle = false;
  int controls = 0;  // C7..C10 as bits 0..3
  int national = 0;  // C12..C14 as 0..7 (C12 the high bit)
  std::string text = "HEADER";
};

inline Bytes headerPacket(const Header& h) {
  Bytes p = address(h.magazine, 0);
  const int s = h.subcode;
  const int n = h.national;
  const int c1114 = (h.serial ? 1 : 0) | (n >> 2 & 1) << 1 | (n >> 1 & 1) << 2 | (n & 1) << 3;
  for (int v : {h.units, h.tens, s & 15, (s >> 4 & 7) | (h.erase ? 8 : 0), s >> 8 & 15,
                (s >> 12 & 3) | (h.subtitle ? 8 : 0), h.controls, c1114})
    p.push_back(ham(v));
  for (int c = 0; c < 32; ++c) p.push_back(odd(c < int(h.text.size()) ? uint8_t(h.text[size_t(c)]) : ' '));
  return p;
}

// Packet 27 with six links: {magazine, tens, units} each, magazine given absolutely.
struct Link {
  int magazine, tens, units;
};
inline Bytes linksPacket(int magazine, const std::vector<Link>& links) {
  Bytes p = address(magazine, 27);
  p.push_back(ham(0));
  for (size_t i = 0; i < 6; ++i) {
    const Link l = i < links.size() ? links[i] : Link{magazine, 15, 15};
    const int rel = (l.magazine & 7) ^ (magazine & 7);
    for (int v : {l.units, l.tens, 15, 7 | (rel & 1) << 3, 15, 3 | (rel >> 1) << 2}) p.push_back(ham(v));
  }
  while (p.size() < 42) p.push_back(ham(0));
  return p;
}

// A PES payload: data identifier 0x10 and one data unit per packet.
inline Bytes payload(const std::vector<Bytes>& packets, uint8_t unitId = 0x02) {
  Bytes b{0x10};
  for (const Bytes& p : packets) {
    b.push_back(unitId);
    b.push_back(0x2C);
    b.push_back(0xE0);
    b.push_back(0xE4);
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

// The payload as a PES packet of private_stream_1 cut into transport packets of `pid`.
inline std::vector<Bytes> transport(int pid, const Bytes& data, int& counter) {
  Bytes pes{0, 0, 1, 0xBD, 0, 0, 0x80, 0, 0};
  pes.insert(pes.end(), data.begin(), data.end());
  const size_t length = pes.size() - 6;
  pes[4] = uint8_t(length >> 8), pes[5] = uint8_t(length);
  std::vector<Bytes> out;
  for (size_t at = 0; at < pes.size(); at += 184) {
    Bytes t{0x47, uint8_t((at == 0 ? 0x40 : 0) | pid >> 8), uint8_t(pid), uint8_t(0x10 | (counter++ & 15))};
    for (size_t i = 0; i < 184; ++i) t.push_back(at + i < pes.size() ? pes[at + i] : 0xFF);
    out.push_back(t);
  }
  return out;
}

}  // namespace ttxtest
