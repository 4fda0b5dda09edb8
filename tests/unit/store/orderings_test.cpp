// Every ordering sorts by its own keys, in its own direction: small lists whose order is known.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "store/channels/filters.h"
#include "store_fixture.h"

namespace {

struct T {
  uint32_t sat, frequency;
  uint16_t rate, fec;
  uint8_t pol, code;
  uint16_t network, stream;
};

// Sorts the list in place, expecting sort to return 0, then reads the serials in list order. The
// list stays sorted, so each later sort of the same list starts from the previous case's order.
std::vector<uint32_t> sortedIds(List* list, ListCompare compare) {
  EXPECT_EQ(sort(list, compare), 0);
  std::vector<uint32_t> ids;
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    ids.push_back(recordOf(v)->serial);
  }
  return ids;
}

// Transports get serials 1, 2, 3 and so on in spec order, so an expected order lists positions in
// specs. clearAndDestroy removes the transports and destroys them.
std::vector<uint32_t> sortTransports(const std::vector<T>& specs, ListCompare compare) {
  List* list = linkedListNew();
  uint32_t id = 1;
  for (const T& t : specs) {
    Transport* r = makeTransport(id++, t.sat, t.frequency, t.pol);
    r->symbolRate = t.rate;
    r->fec = t.fec;
    r->code = t.code;
    r->networkId = t.network;
    r->transportStreamId = t.stream;
    append(list, r);
  }
  std::vector<uint32_t> ids = sortedIds(list, compare);
  clearAndDestroy(list);
  object_delete(list);
  return ids;
}

// Lays out the four bytes in the order given and reads them as one word. The frequency field then
// holds the address as it lies in memory, whatever the host's byte order.
uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};  // network order in memory
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

}  // namespace

TEST(OrderingKeys, Transports) {
  // Worked example, ascending: 10719 (4), 10744 (2), 11811 (3), 12604 (1) give {4, 2, 3, 1}, and
  // the descending case expects the exact reverse.
  const std::vector<T> frequencies = {{192, 12604, 0, 0, 0, 0, 0, 0},
                                      {192, 10744, 0, 0, 0, 0, 0, 0},
                                      {192, 11811, 0, 0, 0, 0, 0, 0},
                                      {192, 10719, 0, 0, 0, 0, 0, 0}};
  // For tuning, 10719 comes first; at 10744, symbol rate 22000 comes before 27500, and at 22000,
  // FEC 4 comes before 32, giving {4, 3, 2, 1}. For cable, the 3700 entries lead: 459000 at 6875
  // (5), then 6900 with 64 (4) and 128 (2), then 498000 (1), with the satellite transport 3 last.
  struct Case {
    const char* name;
    ListCompare compare;
    std::vector<T> specs;
    std::vector<uint32_t> order;
  } cases[] = {
      {"frequency, ascending", transportCompareFrequency, frequencies, {4, 2, 3, 1}},
      {"frequency, descending", transportCompareFrequencyDown, frequencies, {1, 3, 2, 4}},
      {"satellite",
       transportCompareSatellite,
       {{192, 1, 0, 0, 0, 0, 0, 0}, {130, 2, 0, 0, 0, 0, 0, 0}, {300, 3, 0, 0, 0, 0, 0, 0}, {200, 4, 0, 0, 0, 0, 0, 0}},
       {2, 1, 4, 3}},
      {"frequency, symbol rate, FEC",
       transportCompareTuning,
       {{192, 10744, 27500, 4, 0, 0, 0, 0},
        {192, 10744, 22000, 32, 0, 0, 0, 0},
        {192, 10744, 22000, 4, 0, 0, 0, 0},
        {192, 10719, 30000, 1, 0, 0, 0, 0}},
       {4, 3, 2, 1}},
      {"network id, transport stream id",
       transportCompareIds,
       {{192, 1, 0, 0, 0, 0, 2, 1}, {192, 2, 0, 0, 0, 0, 1, 9}, {192, 3, 0, 0, 0, 0, 1, 2}, {192, 4, 0, 0, 0, 0, 3, 0}},
       {3, 2, 1, 4}},
      {"polarisation",
       transportComparePolarisation,
       {{192, 1, 0, 0, 1, 0, 0, 0}, {192, 2, 0, 0, 0, 0, 0, 0}, {192, 3, 0, 0, 3, 0, 0, 0}, {192, 4, 0, 0, 2, 0, 0, 0}},
       {2, 1, 4, 3}},
      {"cable: frequency, symbol rate, QAM; other systems after",
       transportCompareCable,
       {{3700, 498000, 6900, 64, 0, 0, 0, 0},
        {3700, 459000, 6900, 128, 0, 0, 0, 0},
        {192, 10744, 27500, 4, 0, 0, 0, 0},
        {3700, 459000, 6900, 64, 0, 0, 0, 0},
        {3700, 459000, 6875, 256, 0, 0, 0, 0}},
       {5, 4, 2, 1, 3}},
      {"terrestrial: frequency, hierarchy, code, bandwidth, constellation",
       transportCompareTerrestrial,
       {{3600, 610000, 0, 64, 0, 0, 0, 0},
        {3600, 602000, 1, 16, 0, 0, 0, 0},
        {3600, 602000, 0, 64, 0, 0, 0, 0},
        {3600, 602000, 0, 0, 1, 0, 0, 0},
        {3600, 602000, 0, 0, 0, 1, 0, 0},
        {3600, 602000, 1, 64, 0, 0, 0, 0}},
       {3, 2, 6, 5, 4, 1}},
      {"IP: address",
       transportCompareIp,
       {{3800, address(192, 168, 0, 1), 0, 0, 0, 0, 0, 0},
        {3800, address(10, 0, 0, 2), 0, 0, 0, 0, 0, 0},
        {3800, address(10, 0, 0, 1), 0, 0, 0, 0, 0, 0},
        {3800, address(10, 0, 1, 0), 0, 0, 0, 0, 0, 0}},
       {3, 2, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sortTransports(c.specs, c.compare), c.order);
  }
}

class OrderingKeysTest : public StoreTest {};

TEST_F(OrderingKeysTest, Channels) {
  // The transports are stored in the repository, not just listed, because the satellite and
  // frequency orderings of channels reach them through each channel's transport.
  for (auto [id, sat, frequency] : {std::tuple{1001u, 192u, 12604u}, std::tuple{1002u, 130u, 10744u},
                                    std::tuple{1003u, 192u, 11000u}, std::tuple{1004u, 192u, 12000u}})
    Records<Transport>::add(makeTransport(id, sat, frequency));
  // TV before radio: TV channels 1 and 3 have numbers 3 and 2, so 3 comes before 1. Radio channels
  // 2 and 4 follow with numbers 1 and 4. By first number, TV channels 1 and 3 have 1 and 2, giving
  // {1, 3, 2, 4}.
  struct C {
    uint32_t transport;
    uint16_t number, first;
    const char16_t* name;
    bool radio, scrambled;
  } specs[] = {{1001, 3, 1, u"Beta", false, false},
               {1002, 1, 3, u"alpha", true, true},
               {1003, 2, 2, u"Alpha", false, true},
               {1004, 4, 4, u"Gamma", true, false}};
  List* list = linkedListNew();
  uint32_t id = 1;
  for (const C& s : specs) {
    Channel* c = makeChannel(id++, s.transport, s.number, s.name, s.radio);
    c->firstNumber = s.first;
    c->scrambled = s.scrambled;
    append(list, c);
  }
  // By UTF-16 units, upper case sorts before lower: Alpha (3), Beta (1), Gamma (4), alpha (2).
  // Unscrambled first puts Beta (1) and Gamma (4) before Alpha (3) and alpha (2). By frequency,
  // the transports give 10744 (2), 11000 (3), 12000 (4), 12604 (1).
  struct Case {
    const char* name;
    ListCompare compare;
    std::vector<uint32_t> order;
  } cases[] = {
      {"number", channelCompareNumber, {2, 3, 1, 4}},
      {"TV before radio, then number", channelCompareRadioNumber, {3, 1, 2, 4}},
      {"TV before radio, then first-assigned number", channelCompareRadioFirstNumber, {1, 3, 2, 4}},
      {"name, by UTF-16 units", channelCompareName, {3, 1, 4, 2}},
      {"satellite of the transport", channelCompareSatellite, {2, 1, 3, 4}},
      {"unscrambled first, then name", channelCompareScrambled, {1, 4, 3, 2}},
      {"transport frequency", channelCompareFrequency, {2, 3, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sortedIds(list, c.compare), c.order);
  }
  // The channels were only appended to this list, never stored, so destroying them here leaves the
  // stored transports in place.
  clearAndDestroy(list);
  object_delete(list);
}
