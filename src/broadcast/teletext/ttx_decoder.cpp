/*
 * Parses teletext data units out of PES payloads and decodes the Hamming-protected address of each
 * 42-byte packet. Each packet is routed by row number: row 0 is a header, rows 1 to 24 are text,
 * and row 27 with designation 0 carries links. A header starts a page in its magazine's building
 * slot. That page is copied into its cache slot when a later header of the same magazine, or any
 * header in serial mode, calls finish. Pages are pool blocks built with placement new and released
 * through freePage. active_ drops rows that follow a finished or unnumbered page.
 */
#include "broadcast/teletext/ttx_decoder.h"

#include <cstring>
#include <new>

#include "broadcast/teletext/ttx_codes.h"
#include "runtime/pool.h"

namespace {

constexpr size_t kUnitSize = 44;  // line byte, framing code and the 42-byte packet
constexpr uint8_t kFramingCode = 0xE4;
constexpr uint8_t kUnitTeletext = 0x02, kUnitSubtitle = 0x03;

TtxPageData* newPage() {
  void* block = pool_alloc(POOL_TELETEXT, int32_t(sizeof(TtxPageData)));
  return block ? new (block) TtxPageData : nullptr;
}

void freePage(TtxPageData*& p) {
  if (!p) return;
  p->~TtxPageData();
  pool_free(POOL_TELETEXT, p, int32_t(sizeof(TtxPageData)));
  p = nullptr;
}

// Page 100 maps to index 0 and page 899 to index 799. Anything else gives -1, including the 0 that
// ttxPageNumber returns for bad digits.
int indexOf(int32_t number) { return number >= 100 && number <= 899 ? int(number - 100) : -1; }

// The text bytes of a packet into a row from `column` on; a byte with bad parity shows as a space.
void copyText(uint8_t* row, const uint8_t* data, int column) {
  for (int c = column; c < kTtxColumns; ++c) {
    // The first two packet bytes are the address, so the text of column c sits at data[2 + c].
    const int ch = ttxParity(data[2 + c]);
    row[c] = ch < 0 ? ' ' : uint8_t(ch);
  }
}

}  // namespace

void ttxBlankPage(TtxPageData& page, int32_t number) {
  page = TtxPageData{};
  page.number = number;
  std::memset(page.text, ' ', sizeof page.text);
}

int32_t ttxPageNumber(int magazine, int tens, int units) {
  if (magazine < 1 || magazine > 8 || tens < 0 || tens > 9 || units < 0 || units > 9) return 0;
  return magazine * 100 + tens * 10 + units;
}

TtxDecoder::~TtxDecoder() {
  for (TtxPageData*& p : cache_) freePage(p);
  for (TtxPageData*& p : building_) freePage(p);
}

void TtxDecoder::clear() {
  for (TtxPageData*& p : cache_) freePage(p);
  for (TtxPageData*& p : building_) freePage(p);
  active_.fill(false);
  rolling_ = TtxPageData{};
}

void TtxDecoder::pes(const uint8_t* payload, size_t size) {
  if (!payload || size < 1 || payload[0] < 0x10 || payload[0] > 0x1F) return;
  size_t at = 1;
  while (at + 2 <= size) {
    const uint8_t id = payload[at];
    const size_t length = payload[at + 1];
    // The unit length is a single byte, so one unit spans at most 257 bytes, its two header bytes
    // included.
    if (at + 2 + length > size) break;  // a unit cut short ends the payload
    const uint8_t* unit = payload + at + 2;
    // Units that are too short or lack the framing code are skipped, but they are still stepped
    // over.
    if ((id == kUnitTeletext || id == kUnitSubtitle) && length >= kUnitSize && unit[1] == kFramingCode)
      packet(unit + 2);
    at += 2 + length;
  }
}

void TtxDecoder::packet(const uint8_t* data) {
  const int address0 = ttxHamming(data[0]), address1 = ttxHamming(data[1]);
  if (address0 < 0 || address1 < 0) {
    ++damaged_;
    return;
  }
  // Magazine bits 0 stand for magazine 8.
  const int magazine = (address0 & 7) ? address0 & 7 : 8;
  // The top bit of the first address nibble is the lowest row bit, and the second nibble supplies
  // the rest. For example, address0 0xA and address1 0x1 give magazine 2, row 3.
  const int r = address0 >> 3 | address1 << 1;
  if (r == 0)
    header(magazine, data);
  else if (r <= 24)
    row(magazine, r, data);
  else if (r == 27)
    links(magazine, data);
}

void TtxDecoder::header(int magazine, const uint8_t* data) {
  int h[8];
  bool good = true;
  for (int i = 0; i < 8; ++i) good &= (h[i] = ttxHamming(data[2 + i])) >= 0;
  // A header ends the page in progress of its magazine, of every magazine when they are sent in turn.
  const bool serial = good && (h[7] & 1);
  // Pages are finished before the damage check, so even a damaged header closes the pages in
  // progress.
  for (int m = 1; m <= 8; ++m)
    if (m == magazine || serial) finish(m);
  if (!good) {
    ++damaged_;
    return;
  }
  TtxPageData head;
  ttxBlankPage(head, ttxPageNumber(magazine, h[1], h[0]));
  // The subcode packs S1 (4 bits), 3 bits of h[3], h[4] and 2 bits of h[5]. The remaining bits of
  // h[3] and h[5] are control flags.
  head.subcode = uint16_t(h[2] | (h[3] & 7) << 4 | h[4] << 8 | (h[5] & 3) << 12);
  head.control = uint16_t((h[3] & 8 ? kTtxErase : 0) | (h[5] & 4 ? kTtxNewsflash : 0) | (h[5] & 8 ? kTtxSubtitle : 0) |
                          (h[6] << 7) | (h[7] & 1) << 11);
  // The three national-option bits are reversed; for example, h[7] 0x2 gives national 4.
  head.national = (h[7] >> 1 & 1) << 2 | (h[7] >> 2 & 1) << 1 | (h[7] >> 3 & 1);
  head.rows = 1;
  copyText(head.text[0], data, kTtxHeaderText);
  rolling_ = head;
  if (head.number == 0) return;  // a filler or hex page: its rows are not kept

  TtxPageData*& b = building_[size_t(magazine - 1)];
  if (!b && !(b = newPage())) {
    ++damaged_;
    return;
  }
  // Without the erase bit the rows not sent again keep what the last version had.
  const TtxPageData* before = page(head.number);
  if (before && !(head.control & kTtxErase) && before->subcode == head.subcode) {
    // Rows 1 onward are copied from the cached page only when the subcode matches and erase is
    // clear. Masking bit 0 keeps the new header's own row flag.
    std::memcpy(head.text[1], before->text[1], sizeof head.text - kTtxColumns);
    head.rows |= before->rows & ~1u;
  }
  *b = head;
  active_[size_t(magazine - 1)] = true;
}

void TtxDecoder::row(int magazine, int r, const uint8_t* data) {
  TtxPageData* b = building_[size_t(magazine - 1)];
  if (!b || !active_[size_t(magazine - 1)]) return;
  copyText(b->text[r], data, 0);
  b->rows |= 1u << r;
}

void TtxDecoder::links(int magazine, const uint8_t* data) {
  TtxPageData* b = building_[size_t(magazine - 1)];
  if (!b || !active_[size_t(magazine - 1)] || ttxHamming(data[2]) != 0) return;  // designation 0: the links
  for (int i = 0; i < kTtxLinks; ++i) {
    const uint8_t* l = data + 3 + 6 * i;
    const int units = ttxHamming(l[0]), tens = ttxHamming(l[1]), s2 = ttxHamming(l[3]), s4 = ttxHamming(l[5]);
    if (units < 0 || tens < 0 || s2 < 0 || s4 < 0) {
      b->links[i] = 0;
      continue;
    }
    // The relative magazine is the top bit of s2 plus the top two bits of s4, XORed with this
    // magazine. For example, magazine 8 with relative 3 gives magazine 3.
    const int relative = (s2 >> 3) | (s4 >> 2) << 1;
    const int m = (magazine & 7) ^ relative;
    b->links[i] = ttxPageNumber(m ? m : 8, tens, units);
  }
}

void TtxDecoder::finish(int magazine) {
  const size_t m = size_t(magazine - 1);
  if (!active_[m]) return;
  active_[m] = false;
  TtxPageData* b = building_[m];
  // Only pages numbered 100..899 ever become active, so a null slot here means the pool had no
  // block.
  TtxPageData* stored = slot(b->number);
  if (!stored) {
    ++damaged_;
    return;
  }
  *stored = *b;
  ++stored_;
}

TtxPageData* TtxDecoder::slot(int32_t number) {
  const int i = indexOf(number);
  if (i < 0) return nullptr;
  if (!cache_[size_t(i)]) cache_[size_t(i)] = newPage();
  return cache_[size_t(i)];
}

const TtxPageData* TtxDecoder::page(int32_t number) const {
  const int i = indexOf(number);
  return i < 0 ? nullptr : cache_[size_t(i)];
}

int32_t TtxDecoder::neighbour(int32_t number, int step) const {
  int i = indexOf(number);
  // For an unknown number the search starts at the far end, so step 1 begins at page 100 and step
  // -1 at page 899.
  if (i < 0) i = step > 0 ? kPages - 1 : 0;
  for (int n = 1; n < kPages; ++n) {
    // The double modulo wraps negative steps; for example, i 0, step -1, n 1 gives index 799, page
    // 899.
    const int j = ((i + step * n) % kPages + kPages) % kPages;
    if (cache_[size_t(j)]) return j + 100;
  }
  return 0;
}
