#pragma once
// The timers of the timer list as table rows: the stored timers of kind 0 and above 15, in one of
// four sort orders, with their cells. Edits are private copies (copy-on-write through the table);
// the commit writes them back merged with what the scheduler changed since the list was read (it
// moves repeating timers when they fire, and deletes once-timers that ran).
// Runs on the event task under the toolkit lock; a provider is not shared.
#include <map>

#include "gui/tables/repository_provider.h"
#include "pvr/timers/timer.h"

enum TimerColumn : int32_t {
  kTimerColRow = 0,
  kTimerColChannel = 1,
  kTimerColScrambled = 2,
  kTimerColName = 4,
  kTimerColStart = 5,
  kTimerColRepeat = 7,
  kTimerColTarget = 8,
};
// Sort orders, by the column they compare.
enum TimerSort : int32_t { kTimerSortChannel = 0, kTimerSortChannelName = 1, kTimerSortName = 4, kTimerSortStart = 5 };

class TimerManTableProvider : public RepositoryTableProvider {
 public:
  ORB_CLASS(TimerManTableProvider, 105, RepositoryTableProvider)
  static int classInit(Object* self, void* argument);  // no argument: the Timer repository
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
  int setText(TablePos pos, int32_t offset, int32_t column, const char* utf8) override;
  int setNumber(TablePos pos, int32_t offset, int32_t column, int32_t value) override;
  int commitChange(uint32_t id, Object* record, int32_t type) override;

  int32_t sortColumn = kTimerSortStart;
  std::map<uint32_t, TimerValues>* read = nullptr;  // each listed timer as it was read
  std::u16string* cell = nullptr;                   // the text of the last computed cell
};

TimerManTableProvider* timerManProviderNew();
// Sorts the rows by the order (a TimerSort); the anchor becomes the first row.
void timerManSort(TimerManTableProvider* p, int32_t sortColumn);
// Whether the row's timer conflicts with another listed timer (pending edits included).
bool timerManConflicts(TimerManTableProvider* p, TablePos pos);
// The timer of the row (the pending copy when edited), or null.
Timer* timerManTimer(TableDataProvider* p, TablePos pos, int32_t offset = 0);
