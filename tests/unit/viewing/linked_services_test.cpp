// The linked services of a present/following section: which linkage descriptors count, and bytes
// that run past what encloses them.
#include <gtest/gtest.h>

#include "broadcast/epg/eit_linkage.h"
#include "support/eit_build.h"

namespace {

using eit::Bytes;

Bytes specifier(uint32_t value) {
  return eit::descriptor(0x5F, {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

Bytes linkage(uint16_t tsid, uint16_t onid, uint16_t sid, uint8_t type, const Bytes& data = {}) {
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
  const int n = eitLinkedServices(section.data(), int(section.size()), out, kLinkedServicesMax);
  std::vector<uint16_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(out[i].serviceId);
  return ids;
}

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
  ASSERT_EQ(eitLinkedServices(pf(cat({specifier(1), link})).data(), 200, out, 1), 1);
  EXPECT_EQ(out[0].originalNetworkId, 0xFF02);
  EXPECT_EQ(out[0].transportStreamId, 0x0B01);
}

TEST(EitLinkage, PrivateDataIsKeptUpToItsLimitAndDamagedLengthsStopTheWalk) {
  Bytes data(40);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  LinkedService out[kLinkedServicesMax];
  const Bytes section = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8, data)}));
  ASSERT_EQ(eitLinkedServices(section.data(), int(section.size()), out, kLinkedServicesMax), 1);
  EXPECT_EQ(out[0].privateLength, kLinkagePrivateMax);
  EXPECT_EQ(out[0].privateData[31], 31);

  // A descriptor that claims more than its loop holds, a loop that claims more than the section, a
  // section cut short: nothing is read past the bytes given.
  Bytes overrun = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8)}));
  overrun[14 + 12 + 6 + 1] = 0xFF;  // the linkage's length
  EXPECT_TRUE(services(overrun).empty());
  Bytes longLoop = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8)}));
  longLoop[14 + 11] = 0xFF;  // the event's loop length
  EXPECT_EQ(services(longLoop), std::vector<uint16_t>{3});
  const Bytes whole = pf(cat({specifier(1), linkage(1, 2, 3, 0xD8)}));
  for (int cut = 0; cut < int(whole.size()); ++cut) {
    Bytes part(whole.begin(), whole.begin() + cut);
    eitLinkedServices(part.data(), cut, out, kLinkedServicesMax);
  }
  EXPECT_EQ(eitLinkedServices(nullptr, 100, out, 1), 0);
}

}  // namespace
