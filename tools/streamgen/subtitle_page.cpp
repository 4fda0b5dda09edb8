#include "subtitle_page.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace streamgen {

namespace {

// Capitals A..Z, 5 x 7 dots, the top row first, the leftmost dot the bit 0x10.
constexpr std::array<std::array<uint8_t, 7>, 26> kCapitals = {{
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},  // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // Z
}};

constexpr int kScale = 4;  // every dot 4 x 4 pixels
constexpr int kGlyphWidth = 5 * kScale, kAdvance = 6 * kScale, kTextHeight = 7 * kScale;
constexpr int kMarginX = 12, kMarginY = 8;  // the black box around the text
constexpr int kWhite = 1, kBlack = 2;       // 2-bit pixel codes
constexpr unsigned kBottomGap = 48;         // between the box and the foot of the picture

enum SegmentType : unsigned {
  kPage = 0x10,
  kRegion = 0x11,
  kClut = 0x12,
  kObject = 0x13,
  kDisplay = 0x14,
  kEnd = 0x80
};

void segment(ByteWriter& w, unsigned type, unsigned page, const Bytes& body) {
  w.u8(0x0F), w.u8(type), w.u16(page), w.u16(static_cast<unsigned>(body.size()));
  w.bytes(body);
}

bool dotAt(const std::string& text, int x, int y) {
  const int glyph = x / kAdvance, column = x % kAdvance / kScale, row = y / kScale;
  if (glyph >= static_cast<int>(text.size()) || column >= 5) return false;
  const char c = text[static_cast<size_t>(glyph)];
  if (c < 'A' || c > 'Z') return false;
  return kCapitals[static_cast<size_t>(c - 'A')][static_cast<size_t>(row)] >> (4 - column) & 1;
}

// One run of a 2-bit pixel code string, in the longest run codes that fit.
void putRun(BitWriter& b, int count, int code) {
  while (count > 0) {
    if (count >= 29) {
      const int n = std::min(count, 284);
      b.put(0, 2), b.put(0, 1), b.put(0, 1), b.put(3, 2), b.put(static_cast<uint32_t>(n - 29), 8);
      b.put(static_cast<uint32_t>(code), 2);
      count -= n;
    } else if (count >= 12) {
      const int n = std::min(count, 27);
      b.put(0, 2), b.put(0, 1), b.put(0, 1), b.put(2, 2), b.put(static_cast<uint32_t>(n - 12), 4);
      b.put(static_cast<uint32_t>(code), 2);
      count -= n;
    } else if (count >= 3) {
      const int n = std::min(count, 10);
      b.put(0, 2), b.put(1, 1), b.put(static_cast<uint32_t>(n - 3), 3), b.put(static_cast<uint32_t>(code), 2);
      count -= n;
    } else {
      b.put(static_cast<uint32_t>(code), 2);
      --count;
    }
  }
}

// The top field of the text: every second line, each a 2-bit code string and an end-of-line code. The
// bottom field is left out, so it repeats the top one (each dot is four lines high).
Bytes topField(const std::string& text, int width) {
  BitWriter b;
  for (int y = 0; y < kTextHeight; y += 2) {
    b.put(0x10, 8);
    int x = 0;
    while (x < width) {
      const bool dot = dotAt(text, x, y);
      int end = x;
      while (end < width && dotAt(text, end, y) == dot) ++end;
      putRun(b, end - x, dot ? kWhite : kBlack);
      x = end;
    }
    b.put(0, 2), b.put(0, 1), b.put(0, 1), b.put(0, 2);  // end of string
    b.align();
    b.put(0xF0, 8);
  }
  return b.data();
}

// A CLUT entry of the 2-bit table in full range: Y, Cr, Cb, T (Y 0: transparent).
void clutEntry(ByteWriter& w, unsigned id, unsigned y) {
  w.u8(id), w.u8(0x80 | 0x01), w.u8(y), w.u8(128), w.u8(128), w.u8(0);
}

void displaySet(ByteWriter& w, const SubtitleEntry& entry) {
  const std::string text = subtitleText(entry.lang);
  const int textWidth = static_cast<int>(text.size()) * kAdvance - (kAdvance - kGlyphWidth);
  const unsigned width = static_cast<unsigned>(textWidth + 2 * kMarginX), height = kTextHeight + 2 * kMarginY;
  const unsigned page = entry.composition;
  ByteWriter display;  // 720 x 576, no window
  display.u8(0x00), display.u16(719), display.u16(575);
  segment(w, kDisplay, page, display.data());
  ByteWriter composition;  // time-out, version 0, acquisition point; region 0 centred at the foot
  composition.u8(kSubtitleTimeoutSeconds), composition.u8(0 << 4 | 1 << 2 | 0x3);
  composition.u8(0), composition.u8(0xFF), composition.u16((720 - width) / 2 & ~1u),
      composition.u16(576 - kBottomGap - height);
  segment(w, kPage, page, composition.data());
  ByteWriter region;  // region 0, version 0, filled black; 2-bit, CLUT 0; object 0 inside the box
  region.u8(0), region.u8(0 << 4 | 0x08 | 0x07), region.u16(width), region.u16(height);
  region.u8(1 << 5 | 1 << 2 | 0x3), region.u8(0), region.u8(0), region.u8(0 << 4 | kBlack << 2 | 0x3);
  region.u16(0), region.u16(0 << 14 | 0 << 12 | kMarginX), region.u16(0xF000 | kMarginY);
  segment(w, kRegion, page, region.data());
  ByteWriter clut;  // CLUT 0, version 0
  clut.u8(0), clut.u8(0 << 4 | 0x0F);
  clutEntry(clut, 0, 0), clutEntry(clut, 1, 235), clutEntry(clut, 2, 16), clutEntry(clut, 3, 126);
  segment(w, kClut, page, clut.data());
  const Bytes top = topField(text, textWidth);
  ByteWriter object;  // object 0, version 0, pixel-coded
  object.u16(0), object.u8(0 << 4 | 0 << 2 | 0x01), object.u16(static_cast<unsigned>(top.size())), object.u16(0);
  object.bytes(top);
  segment(w, kObject, page, object.data());
  segment(w, kEnd, page, {});
}

}  // namespace

std::string subtitleText(const std::string& language) {
  static const std::array<std::array<const char*, 2>, 6> kNames = {{{"deu", "DEUTSCH"},
                                                                    {"eng", "ENGLISH"},
                                                                    {"fra", "FRANCAIS"},
                                                                    {"ita", "ITALIANO"},
                                                                    {"spa", "ESPANOL"},
                                                                    {"por", "PORTUGUES"}}};
  for (const auto& [code, name] : kNames)
    if (language == code) return name;
  std::string text = language;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

Bytes subtitleDisplaySets(const std::vector<SubtitleEntry>& entries) {
  ByteWriter w;
  w.u8(0x20), w.u8(0x00);
  std::vector<unsigned> pages;
  for (const SubtitleEntry& e : entries) {
    if (std::find(pages.begin(), pages.end(), e.composition) != pages.end()) continue;
    pages.push_back(e.composition);
    displaySet(w, e);
  }
  w.u8(0xFF);
  return w.data();
}

}  // namespace streamgen
