#pragma once
// One teletext page as received: 25 rows of 40 seven-bit characters (row 0 the header, whose first
// eight places carry the page address and are left blank), the page's control bits and the page
// numbers of its coloured links.
#include <cstdint>

constexpr int kTtxRows = 25, kTtxColumns = 40, kTtxLinks = 6;
// Columns 0..7 of the header row hold the address; the header's text is columns 8..39.
constexpr int kTtxHeaderText = 8;

// Control bits of the page header, as bits of TtxPageData::control.
enum TtxControl : uint16_t {
  kTtxErase = 1 << 4,           // C4: the page is sent anew, rows not sent are blank
  kTtxNewsflash = 1 << 5,       // C5: boxed text over the picture
  kTtxSubtitle = 1 << 6,        // C6
  kTtxSuppressHeader = 1 << 7,  // C7
  kTtxUpdate = 1 << 8,          // C8
  kTtxInterrupted = 1 << 9,     // C9
  kTtxInhibit = 1 << 10,        // C10: the rows are not shown
  kTtxSerial = 1 << 11,         // C11: the magazines are sent one after the other
};

struct TtxPageData {
  int32_t number = 0;             // 100..899 (magazine 8 as 8xx)
  uint16_t subcode = 0;           // the 13-bit sub-page code
  uint16_t control = 0;           // TtxControl bits
  int32_t national = 0;           // the national option of the character set (C12..C14 as 0..7)
  uint32_t rows = 0;              // bit r: row r was received
  int32_t links[kTtxLinks] = {};  // red, green, yellow, blue, extra, index; 0 for none
  uint8_t text[kTtxRows][kTtxColumns] = {};
};

// A blank page (spaces) numbered `number`.
void ttxBlankPage(TtxPageData& page, int32_t number);
// The page number of magazine 1..8 and two hex digits; 0 unless both digits are decimal.
int32_t ttxPageNumber(int magazine, int tens, int units);
