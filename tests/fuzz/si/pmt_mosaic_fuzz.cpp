// Fuzz target: arbitrary bytes as a PMT section's programme loop (the first byte chooses how much of
// the rest goes into an elementary stream's loop instead), whole and cut short, and as a section of
// their own; the mosaic's cells are read from each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "broadcast/si/pmt_mosaic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1000) return 0;
  const size_t body = size - 1, split = body * data[0] / 255;
  std::vector<uint8_t> s = {0x02, 0xB0, 0, 0x01, 0x03, 0xC1, 0, 0, 0xE1, 0x21};
  s.push_back(static_cast<uint8_t>(0xF0 | split >> 8)), s.push_back(static_cast<uint8_t>(split));
  s.insert(s.end(), data + 1, data + 1 + split);
  s.insert(s.end(),
           {0x02, 0xE1, 0x21, static_cast<uint8_t>(0xF0 | (body - split) >> 8), static_cast<uint8_t>(body - split)});
  s.insert(s.end(), data + 1 + split, data + size);
  s.insert(s.end(), 4, 0);  // the CRC is not looked at
  const size_t length = s.size() - 3;
  s[1] = static_cast<uint8_t>(0xB0 | (length >> 8 & 0x0F)), s[2] = static_cast<uint8_t>(length);
  MosaicCells cells;
  const int whole = static_cast<int>(s.size());
  for (int cut : {whole, std::max(0, whole - data[0] % 32)}) {
    std::vector<uint8_t> part(s.begin(), s.begin() + cut);  // exactly the bytes given: ASan sees overreads
    if (pmtMosaicCells(part.data(), cut, &cells) &&
        (cells.count < 0 || cells.count > kMosaicCellsMax || cells.columns < 1 || cells.columns > 8))
      __builtin_trap();
  }
  std::vector<uint8_t> raw(data, data + size);
  pmtMosaicCells(raw.data(), static_cast<int>(raw.size()), &cells);
  return 0;
}
