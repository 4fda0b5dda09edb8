#pragma once
// A grid over seven stored channels (ids 1..7) on a window starting at kT0, three rows a page, with
// events built by the test; the timer store and clock of the timer tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/guide/epg_grid.h"
#include "broadcast/epg/dvb_event.h"
#include "store/channels/records.h"
#include "unit/store/store_fixture.h"
#include "unit/timers/timers_fixture.h"

constexpr int64_t kT0 = 1'800'000'000;  // a half hour: the window opened at kT0 + 17 min starts here
constexpr int32_t kThreeRows = kGridScaleHeight + 3 * kGridRowHeight;

class GuideTest : public TimersTest {
 protected:
  GuideTest() {
    for (uint16_t n = 1; n <= 7; ++n) {
      Channel* c = makeChannel(n, 1, n, n == 1 ? u"Eins" : u"Kanal");
      c->favourites = n == 2 ? 0x01 : n == 5 ? 0x03 : 0;  // group 1: 2 and 5; group 2: 5
      Records<Channel>::add(c);
    }
    gridSetChannelSource([] {
      std::vector<RecordRef<Channel>> out;
      for (uint32_t id = 1; id <= 7; ++id) out.push_back(channelById(id));
      return out;
    });
    grid = gridNew(kT0 + 17 * 60);
    grid->resize(kGridWidth, kThreeRows);
  }
  ~GuideTest() override {
    object_delete(grid);
    gridSetChannelSource(nullptr);
  }

  static DVBEvent* event(uint32_t channel, uint16_t id, int64_t start, int64_t minutes, const char16_t* title = u"E") {
    DVBEvent* plain = eventNew();
    plain->channel = channel;
    plain->eventId = id;
    plain->start = static_cast<uint32_t>(start);
    plain->duration = static_cast<uint32_t>(minutes * 60);
    plain->title = const_cast<char16_t*>(title);  // duplicated by the copy, never freed here
    DVBEvent* e = eventNew();
    eventCopy(plain, e);
    plain->title = nullptr;
    eventDelete(plain);
    return e;
  }
  void add(uint32_t channel, uint16_t id, int64_t start, int64_t minutes) {
    DVBEvent* e = event(channel, id, start, minutes);
    gridInsert(grid, e);
    eventDelete(e);
  }
  uint16_t selectedId() {
    DVBEvent* e = gridSelectedEvent(grid);
    return e ? e->eventId : 0;
  }

  EPGGrid* grid = nullptr;
};
