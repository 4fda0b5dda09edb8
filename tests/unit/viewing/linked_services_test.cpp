// The linked services of a present/following section and the cells of a mosaic's PMT: which
// descriptors count, and bytes that run past what encloses them.
#include <gtest/gtest.h>

#include "broadcast/epg/eit_linkage.h"
#include "broadcast/si/pmt_mosaic.h"
#include "support/eit_build.h"
#include "unit/scan/scan_tables.h"

namespace {

using eit::Bytes;

Bytes specifier(uint32_t value) {
  // Builds a descriptor with tag 0x5F whose four payload bytes hold value most significant byte
  // first, so specifier(1) carries 00 00 00 01.
  return eit::descriptor(0x5F, {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

Bytes linkage(uint16_t tsid, uint16_t onid, uint16_t sid, uint8_t type, const Bytes& data = {}) {
  // Builds a descriptor with tag 0x4A: transport stream id, original network id and service id,
  // each big-endian, then the type byte, then any private data. That is seven bytes plus the data.
  Bytes body = {uint8_t(tsid >> 8), uint8_t(tsid), uint8_t(onid >> 8), uint8_t(onid), uint8_t(sid >> 8),
                uint8_t(sid),       type};
  body.insert(body.end(), data.begin(), data.end());
  return eit::descriptor(0x4A, body);
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<uint16_t> services(const Bytes& section) {
  LinkedService out[kLinkedServicesMax];
  // eitLinkedServices returns how many entries it wrote into out, up to the given maximum. Only
  // those first n service ids are collected, in the order found.
  const int n = eitLinkedServices(section.data(), int(section.size()), out, kLinkedServicesMax);
  std::vector<uint16_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(out[i].serviceId);
  return ids;
}

// Builds a section of the given table and section number, with last section 1 and a single event
// whose descriptor loop is descriptors.
Bytes pf(const Bytes& descriptors, uint8_t table = 0x4E, uint8_t number = 0) {
  eit::Header h;
  h.table = table;
  h.number = number;
  h.last = 1;
  return eit::section(h, {{1, 1000000, 1800, descriptors}});
}

TEST(EitLinkage, OnlyServiceLinkagesAfterTheSpecifierOfTheFirstPresentFollowingSectionCount) {
  const Bytes link = linkage(0x0B01, 0xFF02, 0x0B11, 0xD8);
  struct Case {
    const char* what;
    Bytes section;
    std::vector<uint16_t> expected;
  };
  // Cases show what counts: a linkage counts only with type 0xD8, only after a specifier of value
  // 1 with no other specifier between them, and only in section 0 of table 0x4E. A repeated
  // linkage is listed once.
  const Case cases[] = {
      {"after the specifier", pf(cat({specifier(1), link})), {0x0B11}},
      {"without a specifier", pf(link), {}},
      {"before the specifier", pf(cat({link, specifier(1)})), {}},
      {"another specifier", pf(cat({specifier(2), link})), {}},
      {"a specifier replaced", pf(cat({specifier(1), specifier(2), link})), {}},
      {"another linkage type", pf(cat({specifier(1), linkage(1, 2, 3, 0x09)})), {}},
      {"the second section", pf(cat({specifier(1), link}), 0x4E, 1), {}},
      {"a schedule section", pf(cat({specifier(1), link}), 0x50), {}},
      {"two and a repeat",
       pf(cat({specifier(1), link, linkage(0x0B01, 0xFF02, 0x0B12, 0xD8), link})),
       {0x0B11, 0x0B12}},
  };
  for (const Case& c : cases) EXPECT_EQ(services(c.section), c.expected) << c.what;

  LinkedService out[1];
  // With room for one entry, the call still reports that one service and splits the linkage's
  // network and transport stream ids into their own fields.
  ASSERT_EQ(eitLinkedServices(pf(cat({specifier(1), link})).data(), 200, out, 1), 1);
  EXPECT_EQ(out[0].originalNetworkId, 0xFF02);
  EXPECT_EQ(out[0].transportStreamId, 0x0B01);
}

TEST(EitLinkage, PrivateDataIsKeptUpToItsLimitAndDamagedLengthsStopTheWalk) {
  Bytes data(40);
  // Fills the private bytes with their own indexes, 0 to 39, so the copied bytes show both the cut
  // at kLinkagePrivateMax and that copying starts at the first byte.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  LinkedService out[kLinkedServicesMax];
  const Bytes section = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8, data)}));
  ASSERT_EQ(eitLinkedServices(section.data(), int(section.size()), out, kLinkedServicesMax), 1);
  EXPECT_EQ(out[0].privateLength, kLinkagePrivateMax);
  EXPECT_EQ(out[0].privateData[31], 31);

  // A descriptor that claims more than its loop holds, a loop that claims more than the section, a
  // section cut short: nothing is read past the bytes given.
  Bytes overrun = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8)}));
  // The offset skips the 14-byte section header, the 12-byte event header, the 6-byte specifier
  // and the linkage's tag, landing on its length byte.
  overrun[14 + 12 + 6 + 1] = 0xFF;  // the linkage's length
  EXPECT_TRUE(services(overrun).empty());
  Bytes longLoop = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8)}));
  // This is the low byte of the event's 12-bit descriptor loop length. Claiming far more than the
  // section holds still yields service 3, so the walk stops at the real end instead of failing.
  longLoop[14 + 11] = 0xFF;  // the event's loop length
  EXPECT_EQ(services(longLoop), std::vector<uint16_t>{3});
  const Bytes whole = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8)}));
  // Each prefix length is passed and the results are left unchecked; the loop only drives every
  // truncation point through the parser.
  for (int cut = 0; cut < int(whole.size()); ++cut) {
    Bytes part(whole.begin(), whole.begin() + cut);
    eitLinkedServices(part.data(), cut, out, kLinkedServicesMax);
  }
  // A null section gives 0 whatever length is claimed.
  EXPECT_EQ(eitLinkedServices(nullptr, 100, out, 1), 0);
}

// A mosaic descriptor of a grid (columns x rows) whose logical cells carry a linkage kind and its bytes.
struct Cell {
  uint8_t kind;
  Bytes link;
};
// Orders the ids network, transport stream, service, unlike linkage() above, which puts the
// transport stream id first.
Bytes ids(uint16_t onid, uint16_t tsid, uint16_t sid) {
  return {uint8_t(onid >> 8), uint8_t(onid), uint8_t(tsid >> 8), uint8_t(tsid), uint8_t(sid >> 8), uint8_t(sid)};
}
Bytes mosaic(int columns, int rows, const std::vector<Cell>& cells) {
  // The first body byte sets the top bit and 0x08, with columns - 1 in bits 4 to 6 and rows - 1 in
  // the low three bits; for a 2 x 2 grid that is 0x80 | 0x10 | 0x08 | 0x01 = 0x99.
  Bytes body = {uint8_t(0x80 | (columns - 1) << 4 | 0x08 | (rows - 1))};
  for (size_t i = 0; i < cells.size(); ++i) {
    // Each logical cell puts its index in the top six bits of its first byte, declares one
    // elementary-cell byte (0xC0 | i), then adds its kind and link bytes. The cell index must stay
    // below 64.
    body.insert(body.end(), {uint8_t(i << 2 | 0x03), 0xF9, 1, uint8_t(0xC0 | i), cells[i].kind});
    body.insert(body.end(), cells[i].link.begin(), cells[i].link.end());
  }
  return eit::descriptor(0x51, body);
}

// A flat, comparable summary of one parse; the defaulted equality and PrintTo let gtest compare
// whole results and print them on a mismatch.
struct Mosaic {
  bool found;
  int32_t columns, rows;
  std::vector<uint16_t> services;
  bool operator==(const Mosaic&) const = default;
};
Mosaic cellsOf(const Bytes& section) {
  MosaicCells out;
  const bool found = pmtMosaicCells(section.data(), int(section.size()), &out);
  // Columns and rows are copied even when nothing is found; the no-mosaic cases expect 0 x 0
  // there.
  Mosaic m{found, out.columns, out.rows, {}};
  for (int i = 0; i < out.count; ++i) m.services.push_back(out.cells[i].serviceId);
  return m;
}
void PrintTo(const Mosaic& m, std::ostream* os) {
  *os << (m.found ? "found " : "none ") << m.columns << "x" << m.rows << " [";
  for (uint16_t s : m.services) *os << std::hex << s << " ";
  *os << "]";
}

TEST(PmtMosaic, CellsLinkingToServicesAreListedWhereverTheDescriptorIs) {
  const Bytes four =
      mosaic(2, 2, {{2, ids(1, 2, 0x11)}, {2, ids(1, 2, 0x12)}, {2, ids(1, 3, 0x21)}, {2, ids(1, 3, 0x22)}});
  using scantest::pmt;
  struct Case {
    const char* what;
    Bytes section;
    Mosaic expected;
  };
  const Case cases[] = {
      {"in the programme loop", pmt(0x103, 0x121, {{2, 0x121, {}}}, four), {true, 2, 2, {0x11, 0x12, 0x21, 0x22}}},
      {"in the video's loop",
       pmt(0x103, 0x121, {{4, 0x122, {}}, {2, 0x121, four}}),
       {true, 2, 2, {0x11, 0x12, 0x21, 0x22}}},
      {"none", pmt(0x103, 0x121, {{2, 0x121, eit::descriptor(0x52, {1})}}), {false, 0, 0, {}}},
      {"a bouquet, a mosaic, an event, no link",
       pmt(0x103, 0x121,
           {{2, 0x121,
             mosaic(3, 1, {{1, {0, 7}}, {3, ids(1, 2, 0x31)}, {4, cat({ids(1, 2, 0x41), Bytes{0, 9}})}, {0, {}}})}}),
       {true, 3, 1, {0x31, 0x41}}},
      {"a repeat",
       pmt(0x103, 0x121, {}, mosaic(1, 2, {{2, ids(1, 2, 0x11)}, {2, ids(1, 2, 0x11)}})),
       {true, 1, 2, {0x11}}},
      {"another table", scantest::pat(1, {{0x103, 0x120}}), {false, 0, 0, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(cellsOf(c.section), c.expected) << c.what;

  std::vector<Cell> many;
  for (uint16_t i = 0; i < 20; ++i) many.push_back({2, ids(1, 2, i)});
  const Bytes all = mosaic(4, 4, many);
  // With twenty linking cells the list stops at kMosaicCellsMax entries.
  EXPECT_EQ(int(cellsOf(pmt(1, 0x100, {}, all)).services.size()), kMosaicCellsMax);
}

TEST(PmtMosaic, DamagedLengthsStopTheWalkWithoutReadingPastTheSection) {
  using scantest::pmt;
  Bytes cellRunsOver = pmt(1, 0x100, {}, mosaic(2, 1, {{2, ids(1, 2, 0x11)}, {2, ids(1, 2, 0x12)}}));
  // The offset passes the 12-byte PMT header, the descriptor's tag and length, the grid byte and
  // the first 11-byte cell, then two bytes into the second cell. That lands on its elementary-cell
  // count, which now claims 0x40 bytes.
  cellRunsOver[12 + 2 + 1 + 11 + 2] = 0x40;  // the second cell's elementary cells run past the descriptor
  EXPECT_EQ(cellsOf(cellRunsOver).services, std::vector<uint16_t>{0x11});
  Bytes descriptorRunsOver = pmt(1, 0x100, {}, mosaic(1, 1, {{2, ids(1, 2, 0x11)}}));
  // This is the mosaic descriptor's length byte, just after its tag. Claiming 0xFF bytes makes the
  // whole descriptor rejected, not just cut short.
  descriptorRunsOver[12 + 1] = 0xFF;
  EXPECT_FALSE(cellsOf(descriptorRunsOver).found);
  const Bytes whole = pmt(1, 0x100, {{2, 0x101, mosaic(1, 1, {{2, ids(1, 2, 0x11)}})}});
  MosaicCells out;
  // Every truncated copy is parsed with results unchecked, to drive each cut point; a null section
  // then reports nothing found.
  for (int cut = 0; cut < int(whole.size()); ++cut) {
    Bytes part(whole.begin(), whole.begin() + cut);
    pmtMosaicCells(part.data(), cut, &out);
  }
  EXPECT_FALSE(pmtMosaicCells(nullptr, 100, &out));
}

}  // namespace
