/*
 * Decodes one bitmap character record. A format byte sets the width of each position, size and
 * set-width field, and the image follows either as packed bits or as run lengths. All three image
 * formats place pixels through PixelWriter, which takes them in stored order and maps each stored
 * row to a top-first output row, flipping when rows are stored bottom first. The writer stops at
 * width × height pixels, so surplus runs are ignored.
 */
#include "graphics/fonts/pfr_bitmap.h"

namespace {

// Writes pixels in stored order (one continuous stream, rows not padded) into top-first rows.
struct PixelWriter {
  FontBitmap& image;
  std::vector<uint8_t>& bits;
  bool topDown;
  int64_t next = 0;  // index of the next pixel in stored order

  int64_t total() const { return int64_t(image.width) * image.height; }
  void put(bool on) {
    // Pixels past width × height are dropped, so a run that overshoots the image never writes
    // outside `bits`.
    if (next >= total()) return;
    int32_t row = int32_t(next / image.width), column = int32_t(next % image.width);
    next++;
    if (!on) return;
    // With height 10 and bottom-first storage, stored row 0 lands in output row 9.
    int32_t top = topDown ? row : image.height - 1 - row;
    // The leftmost pixel is the most significant bit: column 10 sets 0x20 in byte 1 of its row.
    bits[size_t(top) * image.pitch + column / 8] |= uint8_t(0x80 >> (column % 8));
  }
  void run(uint32_t count, bool on) {
    for (uint32_t i = 0; i < count && next < total(); i++) put(on);
  }
};

}  // namespace

bool pfr_decodeBitmap(PfrBytes p, bool topDown, FontBitmap& image, std::vector<uint8_t>& bits) {
  uint32_t format = p.u8();
  image = {};
  switch (format & 3) {
    case 0: {
      // The byte is sign-extended here. For example, 0xF3 gives x = -1 from the high nibble, and y
      // = 3 once the low nibble is moved to the top and shifted back.
      int32_t b = int8_t(p.u8());
      image.x = b >> 4;                        // signed high nibble
      image.y = int32_t(int8_t(b << 4)) >> 4;  // signed low nibble
      break;
    }
    case 1:
      image.x = p.s8();
      image.y = p.s8();
      break;
    case 2:
      image.x = p.s16();
      image.y = p.s16();
      break;
    default:
      image.x = p.s24();
      image.y = p.s24();
  }
  switch ((format >> 2) & 3) {
    case 0:
      break;  // a blank glyph
    case 1: {
      uint32_t b = p.u8();
      image.width = int32_t(b >> 4);
      image.height = int32_t(b & 15);
      break;
    }
    case 2:
      image.width = int32_t(p.u8());
      image.height = int32_t(p.u8());
      break;
    default:
      image.width = int32_t(p.u16());
      image.height = int32_t(p.u16());
  }
  switch ((format >> 4) & 3) {
    case 0:
      break;
    case 1:
      // The one-byte form is multiplied by 256 to match the wider forms, which pfr_read divides by
      // strike × 256.
      image.setWidth = p.s8() * 256;
      break;
    case 2:
      image.setWidth = p.s16();
      break;
    default:
      image.setWidth = p.s24();
  }
  image.format = uint8_t(format >> 6);
  // Every field read is tested at once through p.ok. Sides above kPfrBitmapMaxSide are refused
  // before any allocation.
  if (!p.ok || image.format > 2 || image.width > kPfrBitmapMaxSide || image.height > kPfrBitmapMaxSide) return false;
  // A zero side is a blank glyph: both sides are zeroed so that pitch stays 0 and bits is empty,
  // and it still counts as decoded.
  if (image.width == 0 || image.height == 0) {
    image.width = image.height = 0;
    bits.clear();
    return true;
  }
  // Each row is padded to whole bytes: width 10 gives pitch 2.
  image.pitch = (image.width + 7) / 8;
  bits.assign(size_t(image.pitch) * image.height, 0);
  PixelWriter writer{image, bits, topDown};
  const uint8_t* data = p.data + p.pos;
  size_t left = p.size - p.pos;
  if (image.format == 0) {
    // Packed bits must cover every pixel; 10 × 3 pixels need 30 bits, so 4 bytes.
    if (left * 8 < size_t(writer.total())) return false;
    for (int64_t i = 0; i < writer.total(); i++) writer.put(data[i / 8] & (0x80 >> (i % 8)));
  } else if (image.format == 1) {
    // Each byte: a run of background pixels (high nibble), then of foreground pixels (low nibble).
    for (size_t i = 0; i < left && writer.next < writer.total(); i++) {
      writer.run(data[i] >> 4, false);
      writer.run(data[i] & 15, true);
    }
  } else {
    // Byte pairs: background count, then foreground count.
    for (size_t i = 0; i + 1 < left && writer.next < writer.total(); i += 2) {
      writer.run(data[i], false);
      writer.run(data[i + 1], true);
    }
  }
  // Run data that ends early still succeeds, and the remaining pixels stay clear.
  return true;
}
