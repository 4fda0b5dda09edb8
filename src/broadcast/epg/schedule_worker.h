#pragma once
// The guide worker (`EITSchedule`): on its own thread, every 200 ms, it takes the event sections from
// two hours before the guide's first shown time (at most every 4 s) and hands the events of the
// guide's channels to the guide, one DVBEvent at a time. It reads copies of sections only; while it
// turns them into events it holds the EPG lock with the schedule filter paused.
#include <cstdint>
#include <mutex>

#include "broadcast/epg/dvb_event.h"
#include "broadcast/epg/eit_events.h"
#include "broadcast/si/si_store.h"

class Channel;
class Thread;

// Called with an event the callee may copy; the event is destroyed after the call.
using EventCallback = void (*)(DVBEvent* event, void* user);

// What the worker needs of the guide grid (the guide screen implements it).
class GuideGrid {
 public:
  virtual ~GuideGrid() = default;
  virtual int input() = 0;  // the tuner input whose sections it shows
  virtual bool visible() = 0;
  virtual bool closed() = 0;
  virtual bool channelChanging() = 0;
  virtual uint32_t firstTime() = 0;
  virtual int channelCount() = 0;
  virtual Channel* channelAt(int index) = 0;
  virtual bool holdsEvent(uint32_t channel, uint16_t eventId) = 0;
  virtual void beginUpdate() = 0;
  virtual void endUpdate() = 0;
};

class EITSchedule : public Object {
 public:
  ORB_CLASS(EITSchedule, 19, Object)
  static void classDestroy(Object* self);  // stops the thread and drops the sections

  SiTable* sections = nullptr;
  int64_t lastRefreshMs = -1;
  EventCallback callback = nullptr;
  void* user = nullptr;
  std::mutex lock;  // guards working and stopRequest
  bool working = false;
  bool stopRequest = false;
  bool fresh = false;  // sections taken and not handed on yet
  GuideGrid* grid = nullptr;
  Thread* thread = nullptr;
};

// Builds the DVBEvent of one event of a section for a channel (title, language and flags from its
// descriptors), calls the callback with it and destroys it.
void eventFromEit(uint32_t channel, const EitEvent& event, EventCallback callback, void* user);

// Starts the worker for the grid; null when it cannot run.
EITSchedule* scheduleWorkerStart(GuideGrid* grid, EventCallback callback, void* user);
// Asks the worker to stop, waits (polling every 200 ms) until its pass has ended, and destroys it.
void scheduleWorkerStop(EITSchedule* worker);
// One pass of the loop; false once a stop was asked for (for tests and the thread body).
bool scheduleWorkerPass(EITSchedule* worker);
