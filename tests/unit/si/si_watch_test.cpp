// The real monitor on the looping test stream whose tables change halfway through every loop: the PMT
// of the monitored service alternates two versions, a service is renamed in the SDT, and a programme
// leaves the PAT. Each change reaches the monitored service's owner, with no filter set up by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>

#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "devices/demux/demux.h"
#include "runtime/time/clock.h"
#include "support/built_root.h"
#include "support/tasks.h"

namespace {

constexpr int kDynamicOne = 0x0F31, kLeavingRadio = 0x0F33;

struct Told {
  std::mutex lock;
  std::set<int> pmtVersions, sdtVersions;
  bool patWithoutLeaving = false, patWithLeaving = false;
} g_told;

bool hasProgram(const SiTable* pat, int program) {
  for (int i = 0; i < siTable_count(pat); ++i) {
    const uint8_t* s = siTable_section(pat, i);
    for (int at = 8; at + 4 <= si_sectionTotal(s) - 4; at += 4)
      if (((s[at] << 8) | s[at + 1]) == program) return true;
  }
  return false;
}

void onTable(int type, const SiTable* table) {
  if (!table) return;
  std::lock_guard l(g_told.lock);
  int version = si_version(siTable_section(table, 0));
  if (type == SI_PMT_CHANGED) g_told.pmtVersions.insert(version);
  if (type == SI_SDT_CHANGED) g_told.sdtVersions.insert(version);
  if (type == SI_PAT_CHANGED)
    (hasProgram(table, kLeavingRadio) ? g_told.patWithLeaving : g_told.patWithoutLeaving) = true;
}

void quietClock(int) {}

TEST(SiMonitor, ChangesOfALoopingStreamReachTheMonitoredServicesOwner) {
  std::string path = builtRoot() + "/streams/test/dyn_versions.ts";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no stream set built at " << path;
  clock_setListener(quietClock);
  ASSERT_GE(demux_setStreamOf(0, path.c_str()), 0);
  siStartInput(0, true);
  ASSERT_TRUE(eventually([] {
    SiTable* pmt = siGetPmt(kDynamicOne, 0);
    siFreeTable(pmt);
    return pmt != nullptr;
  }));
  ASSERT_EQ(siMonitorService(kDynamicOne, onTable, 0), 0);
  // Each change comes within the monitor's refresh (10 s of quiet); the limit only stops a hang.
  bool all = false;
  for (int i = 0; i < 240 && !all; ++i) {
    process_sleep(50);
    std::lock_guard l(g_told.lock);
    all = g_told.pmtVersions.size() >= 2 && g_told.sdtVersions.size() >= 2 && g_told.patWithoutLeaving &&
          g_told.patWithLeaving;
  }
  siMonitorService(0, nullptr, 0);
  demux_setStreamOf(0, nullptr);
  siStartInput(0, false);
  std::lock_guard l(g_told.lock);
  EXPECT_GE(g_told.pmtVersions.size(), 2u) << "the monitored PMT's versions alternate";
  EXPECT_GE(g_told.sdtVersions.size(), 2u) << "a service is renamed and back";
  EXPECT_TRUE(g_told.patWithoutLeaving) << "a programme leaves the PAT";
  EXPECT_TRUE(g_told.patWithLeaving) << "and comes back";
}

}  // namespace
