#include "broadcast/subtitles/sub_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

class Bits {
 public:
  Bits(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
  // The next n bits (n <= 8); reading past the end gives zeros and marks the reader short.
  int take(int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
      if (at_ >= end_) {
        short_ = true;
        return 0;
      }
      v = v << 1 | (*at_ >> (7 - bit_) & 1);
      if (++bit_ == 8) bit_ = 0, ++at_;
    }
    return v;
  }
  void align() {
    if (bit_) bit_ = 0, ++at_;
  }
  const uint8_t* at() const { return at_; }
  bool isShort() const { return short_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  int bit_ = 0;
  bool short_ = false;
};

// One line being written: the pixels of a code string go on where the last ones ended.
class Line {
 public:
  Line(const SubCanvas& c, int32_t x, int32_t row, bool nonModifying)
      : c_(&c), x_(x), row_(row), nonModifying_(nonModifying) {}
  // `count` pixels of string code `code` (depth `depth`), `value` as it lands in the region.
  void run(int count, int code, uint8_t value) {
    const int64_t from = std::max<int64_t>(x_, 0), to = std::min<int64_t>(x_ + count, c_->width);
    x_ += count;
    if (row_ < 0 || row_ >= c_->height || from >= to || (nonModifying_ && code == 1)) return;
    std::memset(c_->pixels + int64_t{row_} * c_->width + from, value, size_t(to - from));
  }

 private:
  const SubCanvas* c_;
  int64_t x_;  // may run far past the region: nothing lands there
  int32_t row_;
  bool nonModifying_;
};

// A string code as it lands in a region of `depth` bits: mapped up through the tables, or cut down to
// the region's depth (the top bits kept, the lowest set when any dropped bit is).
uint8_t landed(int code, int from, int depth, const SubMaps& maps) {
  if (from == depth) return uint8_t(code);
  if (from == 2) return depth == 4 ? maps.twoToFour[code] : maps.twoToEight[code];
  if (from == 4 && depth == 8) return maps.fourToEight[code];
  const int keep = depth - 1, drop = from - keep;
  return uint8_t((code >> drop) << 1 | ((code & ((1 << drop) - 1)) != 0));
}

// The code strings; each returns false at its end-of-string code.
bool twoBit(Bits& b, int& count, int& code) {
  code = b.take(2);
  count = 1;
  if (code) return true;
  if (b.take(1)) {
    count = 3 + b.take(3);
    code = b.take(2);
    return true;
  }
  if (b.take(1)) return true;  // one pixel of code 0
  switch (b.take(2)) {
    case 0:
      return false;
    case 1:
      count = 2;
      return true;
    case 2:
      count = 12 + b.take(4);
      code = b.take(2);
      return true;
    default:
      count = 29 + b.take(8);
      code = b.take(2);
      return true;
  }
}

bool fourBit(Bits& b, int& count, int& code) {
  code = b.take(4);
  count = 1;
  if (code) return true;
  if (!b.take(1)) {
    const int run = b.take(3);
    count = run + 2;
    return run != 0;
  }
  if (!b.take(1)) {
    count = 4 + b.take(2);
    code = b.take(4);
    return true;
  }
  switch (b.take(2)) {
    case 0:
      return true;
    case 1:
      count = 2;
      return true;
    case 2:
      count = 9 + b.take(4);
      code = b.take(4);
      return true;
    default:
      count = 25 + b.take(8);
      code = b.take(4);
      return true;
  }
}

bool eightBit(Bits& b, int& count, int& code) {
  code = b.take(8);
  count = 1;
  if (code) return true;
  if (!b.take(1)) {
    count = b.take(7);
    return count != 0;
  }
  count = b.take(7);
  code = b.take(8);
  return true;
}

// A map table of `n` entries of `bits` each.
template <size_t N>
void readMap(Bits& b, std::array<uint8_t, N>& map, int bits) {
  for (auto& entry : map) entry = uint8_t(b.take(bits));
}

}  // namespace

bool subDrawField(const SubCanvas& canvas, int32_t x, int32_t y, int firstLine, const uint8_t* data, size_t size,
                  SubMaps& maps, bool nonModifying) {
  if (!canvas.pixels || (canvas.depth != 2 && canvas.depth != 4 && canvas.depth != 8)) return false;
  const uint8_t* const end = data + size;
  int32_t row = y + firstLine;
  Line line(canvas, x, row, nonModifying);
  Bits b(data, end);
  while (b.at() < end) {
    const int type = b.take(8);
    if (type == 0xF0) {
      // The next line of the field starts at the object's left edge again.
      row += 2;
      line = Line(canvas, x, row, nonModifying);
      continue;
    }
    if (type == 0x20) readMap(b, maps.twoToFour, 4);
    if (type == 0x21) readMap(b, maps.twoToEight, 8);
    if (type == 0x22) readMap(b, maps.fourToEight, 8);
    if (type >= 0x20 && type <= 0x22) {
      b.align();
      if (b.isShort()) return false;
      continue;
    }
    if (type < 0x10 || type > 0x12) return false;
    const int depth = type == 0x10 ? 2 : type == 0x11 ? 4 : 8;
    bool (*next)(Bits&, int&, int&) = depth == 2 ? twoBit : depth == 4 ? fourBit : eightBit;
    int count = 0, code = 0;
    while (next(b, count, code)) {
      if (b.isShort()) return false;
      line.run(count, code, landed(code, depth, canvas.depth, maps));
    }
    b.align();
    if (b.isShort()) return false;
  }
  return true;
}
