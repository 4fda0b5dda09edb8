#include "teletext_page.h"

#include <string>
#include <vector>

namespace streamgen {

namespace {

uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((b >> i & 1) << (7 - i)));
  return r;
}

// Hamming 8/4 of four data bits, sent least significant bit first.
uint8_t hamming(int d) {
  const int d1 = d & 1, d2 = d >> 1 & 1, d3 = d >> 2 & 1, d4 = d >> 3 & 1;
  const int p1 = 1 ^ d1 ^ d3 ^ d4, p2 = 1 ^ d1 ^ d2 ^ d4, p3 = 1 ^ d1 ^ d2 ^ d3;
  const int p4 = 1 ^ p1 ^ d1 ^ p2 ^ d2 ^ p3 ^ d3 ^ d4;
  return reversed(static_cast<uint8_t>(p1 | d1 << 1 | p2 << 2 | d2 << 3 | p3 << 4 | d3 << 5 | p4 << 6 | d4 << 7));
}

// A seven-bit character with odd parity, sent least significant bit first.
uint8_t odd(char c) {
  uint8_t b = static_cast<uint8_t>(c) & 0x7F;
  int ones = 0;
  for (int i = 0; i < 7; ++i) ones += b >> i & 1;
  return reversed(ones % 2 ? b : static_cast<uint8_t>(b | 0x80));
}

void unit(Bytes& out, int magazine, int row, const Bytes& body) {
  out.push_back(0x02), out.push_back(0x2C), out.push_back(0xE0), out.push_back(0xE4);
  out.push_back(hamming((magazine & 7) | (row & 1) << 3));
  out.push_back(hamming(row >> 1));
  out.insert(out.end(), body.begin(), body.end());
}

Bytes text(const std::string& s, size_t width) {
  Bytes b;
  for (size_t i = 0; i < width; ++i) b.push_back(odd(i < s.size() ? s[i] : ' '));
  return b;
}

// Header of a page of the magazine: erase, serial magazines, German option (C12..C14 = 0 0 1); a
// subtitle page also has its header suppressed.
Bytes header(int tens, int units, const std::string& title, bool subtitle = false) {
  Bytes b;
  for (int v : {units, tens, 0, 8, 0, subtitle ? 8 : 0, subtitle ? 1 : 0, 1 | 1 << 3}) b.push_back(hamming(v));
  Bytes t = text(title, 32);
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

}  // namespace

Bytes teletextTestPage() {
  // Rows of 40 characters; codes below 0x20 are the spacing attributes.
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "\x04\x1d\x03\x0d  ORBISCOPE TEST TEXT          \x0c"},
      {4,
       "\x01Red \x02Green \x03Yellow \x04"
       "Blue \x05Magenta \x06"
       "Cyan"},
      {6,
       "\x11\x7f\x7f\x7f\x12\x7f\x7f\x7f\x13\x7f\x7f\x7f\x14\x7f\x7f\x7f\x15\x7f\x7f\x7f\x16\x7f\x7f\x7f\x17\x7f\x7f"},
      {7, "\x16\x1a\x7f\x7f\x7f\x35\x35\x6a\x6a\x23\x23\x70\x70\x19\x7f\x35\x6a\x23\x70 mosaics"},
      {9,
       "\x07Gr\x7d\x7e"
       "e aus der Testseite: \x5b\x5c\x5d \x7b\x7c\x7d\x7e"},
      {11,
       "\x08\x03"
       "Flashing\x09\x07 and steady"},
      {13, "\x06\x1d\x04 Blue on cyan background           \x1c"},
      {15, "\x07\x0b\x0b Boxed line \x0a\x0a"},
      {17,
       "\x02"
       "Seite 100 der Testsender"},
      {19,
       "\x07"
       "101 Nachrichten  200 Sport  300 Wetter"},
      {22,
       "\x01"
       "Rot     \x02Gr\x7dn    \x03Gelb    \x06"
       "Blau"},
      {23,
       "\x12\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c"
       "\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c"},
  };
  Bytes out{0x10};
  unit(out, 1, 0, header(0, 0, "ORBISCOPE TEST          12:00:00"));
  for (const auto& [r, s] : rows) unit(out, 1, r, text(s, 40));
  // Packet 27: red 101, green 200, yellow 300, blue 100, none, index 100 (magazine-relative bits).
  Bytes links{hamming(0)};
  const int pages[6][2] = {{1, 1}, {2, 0}, {3, 0}, {1, 0}, {-1, 0}, {1, 0}};
  for (const auto& p : pages) {
    const bool none = p[0] < 0;
    const int relative = none ? 0 : (p[0] & 7) ^ 1;
    const int units = none ? 15 : p[1] % 10, tens = none ? 15 : p[1] / 10;
    for (int v : {units, tens, 15, 7 | (relative & 1) << 3, 15, 3 | (relative >> 1) << 2}) links.push_back(hamming(v));
  }
  while (links.size() < 40) links.push_back(hamming(0));
  unit(out, 1, 27, links);
  // The subtitle page 888: two boxed lines in double height near the bottom.
  unit(out, 8, 0, header(8, 8, "", true));
  unit(out, 8, 20, text("\x0d\x07\x0b\x0bUntertitel der Testseite\x0a\x0a", 40));
  unit(out, 8, 22, text("\x0d\x06\x0b\x0bzweite Zeile\x0a\x0a", 40));
  // The filler page's header ends page 888; a stuffing unit fills the last transport packet.
  unit(out, 1, 0, header(15, 15, "ORBISCOPE TEST          12:00:01"));
  out.push_back(0xFF), out.push_back(0x2C);
  out.insert(out.end(), 44, 0xFF);
  return out;
}

}  // namespace streamgen
