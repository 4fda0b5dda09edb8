#pragma once
// The guide's event source: the guide worker of the EPG data (task "appEITEPGProvider") fed with the
// grid's channels and first time, handing each event to the grid under its lock. The collector (EIT
// collection for all services) runs while the grid is shown.
//
// Locking rule: the worker calls the grid's side only through the grid lock (held from the start to
// the end of an update); the provider's own flags are atomics. The window is told of new events by a
// posted event once the lock is given back.
#include <atomic>
#include <cstdint>

#include "broadcast/epg/schedule_worker.h"
#include "runtime/object.h"

class EPGGrid;
class EITEPGProvider;
class WidgetContainer;

// The grid as the worker sees it; runs on the worker's task.
class GuideGridLink : public GuideGrid {
 public:
  explicit GuideGridLink(EITEPGProvider* provider) : p_(provider) {}
  int input() override;
  bool visible() override;
  bool closed() override;
  bool channelChanging() override;
  uint32_t firstTime() override;
  int channelCount() override;
  Channel* channelAt(int index) override;
  bool holdsEvent(uint32_t channel, uint16_t eventId) override;
  void beginUpdate() override;
  void endUpdate() override;

 private:
  EITEPGProvider* p_;
  int before_ = 0;
};

class EPGProvider : public Object {
 public:
  ORB_CLASS(EPGProvider, 177, Object)
};

class EITEPGProvider : public EPGProvider {
 public:
  ORB_CLASS(EITEPGProvider, 188, EPGProvider)
  static void classDestroy(Object* self);  // stops the worker and the collector

  EPGGrid* grid = nullptr;
  WidgetContainer* window = nullptr;  // told when events arrived; outlives the provider
  EITSchedule* schedule = nullptr;
  GuideGridLink link{this};
  std::atomic<bool> collecting{false};
  std::atomic<int> handed{0};  // events kept by the grid so far
};

// The kind and first payload word of the event posted to the window (offered to its grid) when events
// arrived.
constexpr int32_t kGuideEventsArrived = 9;  // kEventChanged
constexpr intptr_t kGuideEventsWord = 0x45504731;

// A provider for the grid; `window` is told when events arrive. Null when it cannot be made.
EITEPGProvider* providerNew(EPGGrid* grid, WidgetContainer* window);
// Starts the worker's task; 0 when it runs.
int providerStart(EITEPGProvider* provider);
// The collector: EIT collection for all services on the input on air, and the flag the worker reads.
void providerSetCollecting(EITEPGProvider* provider, bool on);
