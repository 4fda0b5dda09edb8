/*
 * Builds a temporary store of transports and channels for the ordering tests and hands out their
 * list values by kind and index. orderingWorldCreate stores 18 transports and 40 channels in the
 * repository. It then takes each record list once and moves its values into samples, channels
 * under kind 0 and transports under kind 1. orderingWorldDestroy releases those values and closes
 * the repository, so it must run once, after the last sample is used.
 */
#include "ordering_samples.h"

#include <vector>

#include "store_fixture.h"

struct OrderingWorld {
  TempRoot root;
  std::vector<void*> samples[2];
};

OrderingWorld* orderingWorldCreate() {
  auto* w = new OrderingWorld;
  std::filesystem::create_directories(w->root.root() / "data");
  repositoryCloseAll();
  // Transports of every delivery system, with repeated keys and near frequencies.
  struct T {
    uint32_t sat, frequency;
    uint16_t rate, fec;
    uint8_t pol, code;
  } transports[] = {
      {192, 10744, 22000, 32, 1, 0},   {192, 10744, 27500, 4, 0, 0},      {192, 10745, 27500, 4, 0, 0},
      {130, 10744, 27500, 4, 1, 0},    {130, 12476, 27500, 0x3FFF, 1, 0}, {3700, 459000, 6900, 64, 0, 0},
      {3700, 459000, 6900, 128, 0, 0}, {3700, 498000, 6900, 64, 0, 0},    {3600, 602000, 0, 64, 0, 0},
      {3600, 602000, 0, 0x3FFF, 0, 0}, {3600, 602000, 0, 32, 0, 0},       {3600, 602000, 0, 16, 0, 0},
      {3600, 602000, 1, 0x3FFF, 1, 2}, {3800, 0x0100007F, 5000, 0, 0, 0}, {3800, 0x0200007F, 5000, 0, 0, 0},
      {3800, 0x0000000A, 80, 0, 0, 0}, {3900, 11000, 27500, 4, 0, 0},     {192, 12604, 22000, 32, 1, 0},
  };
  uint32_t id = 1;
  for (const T& t : transports) {
    Transport* r = makeTransport(id++, t.sat, t.frequency, t.pol);
    r->symbolRate = t.rate;
    r->fec = t.fec;
    r->code = t.code;
    // networkId and transportStreamId are computed after id was incremented, so transport 1 gets 2
    // % 3 = 2 and 2 % 5 = 2.
    r->networkId = static_cast<uint16_t>(id % 3);
    r->transportStreamId = static_cast<uint16_t>(id % 5);
    Records<Transport>::add(r);
  }
  const char16_t* names[] = {u"Zwei", u"eins", u"Eins", u"", u"Drei", u"Eins"};
  for (uint32_t i = 0; i < 40; ++i) {
    // Channel i sits on transport 1 + i % 19, has number i % 7 and name names[i % 6], and is radio
    // when i % 3 is 0. Numbers, names and transports therefore repeat across channels.
    Channel* c = makeChannel(1000 + i, 1 + i % 19, static_cast<uint16_t>(i % 7), names[i % 6], i % 3 == 0);
    c->firstNumber = static_cast<uint16_t>(i % 5);
    c->scrambled = i % 4 == 0;
    Records<Channel>::add(c);  // 19 is a transport that does not exist
  }
  for (int kind = 0; kind < 2; ++kind) {
    List* list = kind ? Records<Transport>::list() : Records<Channel>::list();
    for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
      ListValue v = nullptr;
      valueAt(list, p, &v);
      w->samples[kind].push_back(v);
    }
    // clear empties the list without destroying its values; they stay in samples until
    // orderingWorldDestroy releases them.
    clear(list);
    object_delete(list);
  }
  return w;
}

void orderingWorldDestroy(OrderingWorld* w) {
  for (auto& list : w->samples)
    for (void* v : list) reference_release(static_cast<Reference*>(v));
  repositoryCloseAll();
  delete w;
}

int orderingSampleCount(OrderingWorld* w, int kind) { return static_cast<int>(w->samples[kind].size()); }
void* orderingSample(OrderingWorld* w, int kind, int index) { return w->samples[kind][index]; }
