/*
 * Hand-built teletext packets from ttx_packets.h are wrapped into PES payloads and fed to
 * TtxDecoder, and the tests check its stored pages, rolling header, damage count and the teletext
 * pool memory it uses. The first two tests check the Hamming 8/4, odd parity and bit-reversal
 * decoders against the helpers that encode the test packets, so the packet builders and the
 * decoder are tied to one another. In these tests a page becomes readable through page() only
 * after its magazine sends another header, or any magazine does in serial mode. That is why most
 * tests end with a filler header whose tens and units are 15. The last test replays a real
 * transport stream capture and compares two pages with a text fixture.
 */
#include "broadcast/teletext/ttx_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "broadcast/teletext/ttx_codes.h"
#include "devices/decoder/pes_assembler.h"
#include "runtime/pool.h"
#include "ttx_packets.h"

using namespace ttxtest;

namespace {

// Bytes below 0x20 (spacing attributes) become spaces so that a row compares as plain text. For
// example, a row starting "\x01R" reads " R".
std::string rowText(const TtxPageData& p, int r) {
  std::string s;
  for (uint8_t c : p.text[r]) s += c >= 0x20 ? char(c) : ' ';
  return s;
}

// All packets go into one payload with data identifier 0x10 and one data unit each, handed to
// pes() in a single call.
void feed(TtxDecoder& d, const std::vector<Bytes>& packets) {
  const Bytes b = payload(packets);
  d.pes(b.data(), b.size());
}

}  // namespace

// For each of the 16 values, all 8 single-bit errors must decode to the value and all 28 two-bit
// errors must give -1.
TEST(TeletextCodes, HammingCorrectsOneErrorAndRefusesTwo) {
  for (int d = 0; d < 16; ++d) {
    const uint8_t word = ham(d);
    EXPECT_EQ(ttxHamming(word), d);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(ttxHamming(uint8_t(word ^ (1 << i))), d) << d << " bit " << i;
      for (int j = i + 1; j < 8; ++j) EXPECT_EQ(ttxHamming(uint8_t(word ^ (1 << i) ^ (1 << j))), -1) << d;
    }
  }
}

TEST(TeletextCodes, ParityAndBitOrder) {
  // Worked example: 0xE4 is 11100100, which read backwards is 00100111, or 0x27.
  EXPECT_EQ(ttxReverse(0x01), 0x80);
  EXPECT_EQ(ttxReverse(0xE4), 0x27);
  for (int c = 0; c < 128; ++c) {
    // A byte as sent decodes to its seven-bit code; flipping its bit 0 leaves an even count of
    // ones, which is refused.
    EXPECT_EQ(ttxParity(odd(uint8_t(c))), c);
    EXPECT_EQ(ttxParity(uint8_t(odd(uint8_t(c)) ^ 0x01)), -1);  // one bit flipped: even parity
  }
}

TEST(TeletextDecoder, APageIsStoredWhenItsMagazineSendsTheNextHeader) {
  TtxDecoder d;
  feed(d, {headerPacket({.magazine = 1, .tens = 2, .units = 3, .text = "CLOCK 12:00"}), rowPacket(1, 1, "FIRST ROW"),
           rowPacket(1, 24, "LAST ROW")});
  EXPECT_EQ(d.page(123), nullptr);  // not yet whole
  // The rolling header follows the latest header at once: magazine 1, tens 2, units 3 gives 123.
  EXPECT_EQ(d.rollingHeader().number, 123);
  // Another magazine's header leaves magazine 1's page in progress (parallel transmission).
  feed(d, {headerPacket({.magazine = 2}), rowPacket(1, 2, "SECOND ROW")});
  EXPECT_EQ(d.page(123), nullptr);
  feed(d, {headerPacket({.magazine = 1, .tens = 15, .units = 15})});  // a filler page ends it
  const TtxPageData* p = d.page(123);
  ASSERT_NE(p, nullptr);
  // Row 0 text starts at column 8, because the first eight bytes after the address carry the
  // Hamming-coded page and control fields.
  EXPECT_EQ(rowText(*p, 0), "        CLOCK 12:00                     ");
  EXPECT_EQ(rowText(*p, 1).substr(0, 9), "FIRST ROW");
  // Row 2 arrived after magazine 2's header, but its address names magazine 1, so it joins page
  // 123.
  EXPECT_EQ(rowText(*p, 2).substr(0, 10), "SECOND ROW");
  EXPECT_EQ(rowText(*p, 24).substr(0, 8), "LAST ROW");
  // One bit per received row; the header sets bit 0.
  EXPECT_EQ(p->rows, 1u | 1u << 1 | 1u << 2 | 1u << 24);
  EXPECT_EQ(d.pagesStored(), 1u);
  // Magazine 2's header had tens and units 0, so its page is 200.
  EXPECT_EQ(d.page(200), nullptr);         // magazine 2's page is still in progress
  EXPECT_EQ(d.rollingHeader().number, 0);  // the filler's header rolls, without a page number
}

// The serial flag makes magazine 4's header end magazine 3's page 301 as well.
TEST(TeletextDecoder, SerialHeadersEndEveryMagazinesPage) {
  TtxDecoder d;
  feed(d, {headerPacket({.magazine = 3, .tens = 0, .units = 1, .serial = true}), rowPacket(3, 5, "ROW")});
  feed(d, {headerPacket({.magazine = 4, .tens = 5, .units = 5, .serial = true})});
  ASSERT_NE(d.page(301), nullptr);
  EXPECT_EQ(d.page(301)->control & kTtxSerial, kTtxSerial);
}

TEST(TeletextDecoder, HeaderFieldsAndLinks) {
  TtxDecoder d;
  // controls 0x9 sets bits 0 and 3 (C7 and C10), expected below as kTtxSuppressHeader and
  // kTtxInhibit; kTtxErase comes from the default erase flag.
  feed(d, {headerPacket({.magazine = 8, .tens = 8, .units = 8, .subcode = 0x3A7F, .controls = 0x9, .national = 3}),
           linksPacket(8, {{8, 8, 9}, {1, 0, 0}, {2, 1, 0}, {8, 15, 15}, {7, 9, 9}, {3, 0, 0}})});
  feed(d, {headerPacket({.magazine = 8, .tens = 15, .units = 15})});
  const TtxPageData* p = d.page(888);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->subcode, 0x3A7F & 0x3F7F);  // S2 has three bits, S4 two
  EXPECT_EQ(p->control, kTtxErase | kTtxSuppressHeader | kTtxInhibit);
  EXPECT_EQ(p->national, 3);
  // The links are sent relative to magazine 8 by XOR. Magazine 8 reads as 8xx, a link with tens
  // and units 15 comes out as 0, and {2, 1, 0} gives 210.
  const int32_t links[kTtxLinks] = {889, 100, 210, 0, 799, 300};
  for (int i = 0; i < kTtxLinks; ++i) EXPECT_EQ(p->links[i], links[i]) << i;
}

TEST(TeletextDecoder, RowsNotSentAgainStayUnlessThePageIsErased) {
  struct Case {
    bool erase;
    bool sameSubcode;
    bool kept;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    TtxDecoder d;
    feed(d, {headerPacket({.magazine = 5, .units = 5}), rowPacket(5, 7, "OLD"), rowPacket(5, 8, "EIGHT")});
    feed(d, {headerPacket({.magazine = 5, .units = 5, .subcode = c.sameSubcode ? 0 : 1, .erase = c.erase}),
             rowPacket(5, 8, "NEW")});
    feed(d, {headerPacket({.magazine = 5, .tens = 15, .units = 15})});
    const TtxPageData* p = d.page(505);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rowText(*p, 7).substr(0, 3), c.kept ? "OLD" : "   ") << c.erase << c.sameSubcode;
    EXPECT_EQ(rowText(*p, 8).substr(0, 5), "NEW  ");
    // The count is 2 because the second header of page 505 stored its first version and the filler
    // stored the second.
    EXPECT_EQ(d.pagesStored(), 2u);
  }
}

// Damaged input is skipped, never read past its end.
TEST(TeletextDecoder, DamagedUnitsAndAddresses) {
  TtxDecoder d;
  Bytes badAddress = rowPacket(1, 1, "X");
  // Flipping two bits of the first address byte makes it uncorrectable, so the row is dropped.
  badAddress[0] ^= 0x03;  // two bit errors
  feed(d, {headerPacket({.magazine = 1, .units = 1}), badAddress});
  Bytes damagedHeader = headerPacket({.magazine = 1, .units = 2});
  damagedHeader[4] ^= 0x81;  // the page's tens: two bit errors
  feed(d, {damagedHeader, rowPacket(1, 3, "LOST")});
  // One is the bad row address and one the bad header. The damaged header still ends page 101 but
  // starts no page, so row 3 "LOST" is discarded and page 102 never appears.
  EXPECT_EQ(d.damaged(), 2u);
  ASSERT_NE(d.page(101), nullptr);  // the damaged header still ended page 101
  EXPECT_EQ(rowText(*d.page(101), 1).substr(0, 1), " ");
  EXPECT_EQ(d.page(102), nullptr);

  // None of the cut or malformed inputs may yield a row. "a length past the end" claims 0xFF bytes
  // where only one follows, and "a wrong data identifier" uses 0x20 instead of 0x10.
  const Bytes whole = payload({rowPacket(1, 1, "ROW")});
  struct Cut {
    const char* what;
    Bytes data;
  } cuts[] = {
      {"cut inside a unit", Bytes(whole.begin(), whole.end() - 5)},
      {"a length past the end", Bytes{0x10, 0x02, 0xFF, 0xE0}},
      {"a short unit", Bytes{0x10, 0x02, 0x03, 0xE0, 0xE4, 0x15}},
      {"a wrong data identifier", Bytes{0x20, 0x02, 0x2C}},
      {"nothing", Bytes{}},
  };
  for (const Cut& c : cuts) {
    TtxDecoder e;
    e.pes(c.data.data(), c.data.size());
    EXPECT_EQ(e.rollingHeader().rows, 0u) << c.what;
  }
  Bytes framing = payload({headerPacket({.magazine = 1})});
  // Index 4 of a payload is the framing code 0xE4 written by payload(): 0x10, unit id, 0x2C, 0xE0,
  // then 0xE4.
  framing[4] = 0x00;  // framing code wrong
  TtxDecoder e;
  e.pes(framing.data(), framing.size());
  EXPECT_EQ(e.rollingHeader().rows, 0u);
}

TEST(TeletextDecoder, MemoryIsBoundedAndGivenBack) {
  const int64_t before = pool_stats(POOL_TELETEXT).bytesInUse;
  {
    TtxDecoder d;
    // Every page twice: one slot per page number.
    for (int round = 0; round < 2; ++round)
      for (int m = 1; m <= 8; ++m)
        for (int t = 0; t < 10; ++t)
          for (int u = 0; u < 10; ++u) feed(d, {headerPacket({.magazine = m, .tens = t, .units = u})});
    // Past the highest page 899, the neighbour wraps round to the lowest, 100.
    EXPECT_EQ(d.neighbour(899, 1), 100);
    // 800 page numbers are each sent twice, yet memory grows with page numbers, not with headers
    // received.
    EXPECT_LE(pool_stats(POOL_TELETEXT).bytesInUse - before, int64_t(808 * sizeof(TtxPageData)));
    d.clear();
    EXPECT_EQ(d.page(150), nullptr);
  }
  // Only destroying the decoder at the end of the scope must return every byte to the pool.
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, before);
}

// Pages of a real broadcast against the same pages read by an independent reader.
TEST(TeletextDecoder, RealCaptureAgreesWithTheReference) {
  std::ifstream ts(ORB_CAPTURES "/rai-dtt-italy.ts", std::ios::binary);
  // The capture is optional, so the test is skipped rather than failed when the file is absent.
  if (!ts) GTEST_SKIP() << "capture not found";
  const std::string data((std::istreambuf_iterator<char>(ts)), std::istreambuf_iterator<char>());
  TtxDecoder d;
  PesAssembler pes(
      [](const PesPacket& p, void* context) {
        // Only private_stream_1 (stream id 0xBD), which carries the teletext PES, is passed on.
        if (p.streamId == 0xBD) static_cast<TtxDecoder*>(context)->pes(p.payload, p.size);
      },
      &d);
  // The loop walks whole 188-byte transport packets, builds the 13-bit PID from byte 1's low five
  // bits and byte 2, and keeps PID 0x240.
  for (size_t at = 0; at + 188 <= data.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
    if (((p[1] & 0x1F) << 8 | p[2]) == 0x240) pes.push(p);
  }
  std::ifstream golden(ORB_SOURCE_DIR "/tests/fixtures/teletext/rai1_640_204.txt");
  ASSERT_TRUE(golden);
  std::map<int, std::vector<std::string>> want;
  int page = 0;
  // A "page N" line starts a page; every other line is the next row of that page.
  for (std::string line; std::getline(golden, line);)
    if (std::sscanf(line.c_str(), "page %d", &page) == 1)
      want[page];
    else
      want[page].push_back(line);
  ASSERT_EQ(want.size(), 2u);
  for (const auto& [number, rows] : want) {
    const TtxPageData* p = d.page(number);
    ASSERT_NE(p, nullptr) << number;
    ASSERT_EQ(rows.size(), size_t(kTtxRows));
    for (int r = 0; r < kTtxRows; ++r) EXPECT_EQ(rowText(*p, r), rows[size_t(r)]) << number << " row " << r;
    EXPECT_EQ(p->national, 3);  // Italian: "Venerd~" reads "Venerdì"
  }
  EXPECT_EQ(d.damaged(), 0u);
}
