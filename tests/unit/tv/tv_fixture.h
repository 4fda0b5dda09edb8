#pragma once
#include <chrono>
#include <thread>

// A receiver root with a small channel database on one satellite seen by both inputs through
// universal LNBs, TV control running over the recording doubles, and instant waits.
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_internal.h"
#include "store/config/config.h"
#include "tv_doubles.h"
#include "unit/store/store_fixture.h"

class TvTest : public StoreTest {
 protected:
  // Transports: 1 (11000 V, low band), 2 (12000 H, high band), 3 (11500 H, low band).
  // TV channels 1..6 (ids 11..16; 11, 12 on transport 1, 13, 14 on 2, 15, 16 on 3); radio 1, 2
  // (ids 21, 22 on transport 1).
  TvTest() {
    // The configuration exists before the channel database asks it for the wiring.
    setConfig([](Configuration& c) { c.tunerConfiguration = 0; });
    ChannelDbHooks hooks;
    hooks.tunerConfiguration = [] {
      RecordRef<Configuration> c = configGet();
      return c ? static_cast<int>(c->tunerConfiguration) : 0;
    };
    channelDbSetHooks(hooks);
    Records<LNB>::add(lnbCreate(0));
    Records<LNB>::add(lnbCreate(1));
    Records<Satellite>::add(makeSatellite(192, 1920, 1, 0x10001));
    Records<Transport>::add(makeTransport(1, 192, 11000, 0));
    Records<Transport>::add(makeTransport(2, 192, 12000, 1));
    Records<Transport>::add(makeTransport(3, 192, 11500, 1));
    const uint32_t transportOf[] = {1, 1, 2, 2, 3, 3};
    for (uint16_t n = 1; n <= 6; ++n) {
      Channel* c = makeChannel(10 + n, transportOf[n - 1], n, u"TV");
      c->videoPid = static_cast<uint16_t>(100 * n);
      c->serviceId = static_cast<uint16_t>(1000 + n);
      c->audio.push_back(Track{static_cast<uint16_t>(100 * n + 1), 0, {'d', 'e', 'u', 0}});
      c->audio.push_back(Track{static_cast<uint16_t>(100 * n + 2), 0, {'e', 'n', 'g', 0}});
      Records<Channel>::add(c);
    }
    for (uint16_t n = 1; n <= 2; ++n) {
      Channel* c = makeChannel(20 + n, 1, n, u"Radio", true);
      c->serviceId = static_cast<uint16_t>(2000 + n);
      c->audio.push_back(Track{static_cast<uint16_t>(2000 + n), 0, {'d', 'e', 'u', 0}});
      Records<Channel>::add(c);
    }
    TvHooks tvHooks;
    tvHooks.sleepMs = [](int) {};
    tvHooks.notice = [](int n, int) { noticeLog().add("notice " + std::to_string(n)); };
    tvSetHooks(tvHooks);
    tvSetDevices(&devices);
    avSetControl(&decoders);
  }
  ~TvTest() override {
    tvShutdown();
    tvSetDevices(nullptr);
    avSetControl(nullptr);
    tvSetHooks({});
  }

  template <class F>
  static void setConfig(F change) {
    Configuration* copy = configCopy();
    change(*copy);
    configStore(copy);
    object_delete(copy);
  }
  static CallLog& noticeLog() {
    static CallLog log;
    return log;
  }
  static uint32_t currentId() {
    RecordRef<Channel> c = tvCurrentChannel();
    return c ? c->serial : 0;
  }
  // Waits (bounded) until the condition holds; the result says whether it did.
  template <class P>
  static bool waitFor(P condition) {
    for (int i = 0; i < 60000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
  }
  RecordRef<Channel> channel(uint32_t id) { return channelById(id); }

  CallLog log;
  RecordingDevices devices{log};
  RecordingDecoders decoders{log};
};
