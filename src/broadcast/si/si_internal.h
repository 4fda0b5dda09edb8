#pragma once
// The SI manager's state, shared by its files.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "broadcast/si/si_manager.h"
#include "devices/demux/demux.h"

struct SiPmtGroup {
  int pid = -1;
  int filter = -1;  // -1 none yet (started when a filter is free), -2 refused (the PID is taken)
  int count = 0;
  int timeouts = 0;
  uint16_t programs[kSiPmtGroupPrograms] = {};
};

struct SiPmtProgram {
  uint16_t program, pid;
};

struct SiInput {
  SiStore store;
  bool restarting = false;
  bool clockSet = false;
  bool patSeen = false;
  bool scheduleWanted = false;
  bool sdtComplete = false;  // then the time is asked for, until a time section sets the clock
  int patTimeouts = 0;
  int scheduleCursor = 0;  // schedule sections already handed out by siNextScheduleBatch
  SiStore multi;           // the "MUL" sections of a siReadAll in progress
  int epgCacheState = 0;   // 0 saved, 1 paused, 2 loaded (the EPG cache's)
  int pat = -1, sdt = -1, nit = -1, cat = -1, eitPf = -1, schedule = -1, tot = -1;
  // The PMTs of the monitored main and picture-in-picture programs, filtered while they are monitored.
  int watchPmt = -1, watchPipPmt = -1;
  SiPmtGroup groups[kSiPmtGroups];
  // Programs of the PAT whose PMT is still to be read and that found no free group: each group that
  // is released takes the next of them, until every program's PMT has been read.
  std::vector<SiPmtProgram> pmtQueue;
};

struct SiMonitored {
  int program = 0;
  int pmtPid = -1;
  int input = 0;
  SiTableCallback callback = nullptr;
};

struct SiState {
  std::mutex lock;
  SiInput inputs[kSiInputs];
  int current = 0;
  int variant = 5;
  // Set by their owners at any time, called without `lock`.
  std::atomic<SiAcceptHook> acceptHook{nullptr};
  std::atomic<SiDiskPresentHook> diskPresent{nullptr};
  SiMonitored main, pip;
  SiTableCallback secondary = nullptr;
  int monitorTask = -1;
  int pipTask = -1;       // the picture-in-picture monitor: PMT changes of its program only
  int restartInput = -1;  // the input a restart message named, refreshed after quiet periods
  int restartProgram = 0;
};

SiState& si_state();
// Asks the disk hook (it reads the configuration under the store lock): never with `lock` held, or a
// task holding the store lock and waiting for `lock` deadlocks with it.
bool si_diskPresent();
// A section filter of the input (callback siSectionArrived unless given): index, -1 when no filter
// is free, -2 when the input already filters the PID. extension -1: any table_id_extension.
int si_startFilter(int input, uint16_t pid, uint16_t selector, int extension, uint32_t timeout, uint32_t mode,
                   DemuxCallback callback = nullptr);
SiTable* si_copyTable(int input, SiNameOf nameOf, const void* key);
void si_postMonitor(int type);  // to the monitor task, when it runs
void si_postPip();              // PMT changed, to the picture-in-picture monitor

// Whether the input carries the monitored main service: its PAT, SDT and PMT are then kept filtered
// (and the picture-in-picture program's PMT on its input).
bool si_watched(int input);
// Starts whichever of the watched filters is missing (lock held).
void si_watchMonitored(int input, SiInput& in);
void si_freeFilter(int& filter);

// PMT groups (lock held). Groups released take queued programs; si_startPmtFilters starts the filters
// of groups that have none yet.
void si_addPmtProgram(SiInput& in, int program, int pid);
void si_startPmtFilters(int input, SiInput& in);
void si_strikePmtProgram(int input, SiInput& in, int filter, int program);
void si_pmtTimeout(int input, SiInput& in, int filter);
