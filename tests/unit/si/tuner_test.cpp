// The tuners' stream table, tuning and lock, and the positioner.
#include "devices/tuner/tuner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "devices/demux/demux.h"
#include "devices/tuner/positioner.h"
#include "devices/tuner/stream_table.h"
#include "support/tasks.h"
#include "support/temp_root.h"
#include "ts_build.h"

namespace {

// Each row maps a frequency, front-end type and selector to a stream file path, or to none. The
// same frequency 12476000 gives three results by selector, and 459000000 finds a file for cable
// but not for terrestrial, so the type is part of the key.
TEST(StreamTable, RowsAndRefinements) {
  struct Case {
    uint32_t frequency;
    int frontEnd;
    uint32_t selector;
    const char* file;
  };
  const Case cases[] = {
      {10719000, kFrontEndSatellite, 0, "\\streams\\sat\\hotbird_10719.ts"},
      {12476000, kFrontEndSatellite, 0, "\\streams\\sat\\astra_12480.ts"},
      {12476000, kFrontEndSatellite, 1, "\\streams\\sat\\hotbird_12480.ts"},
      {12476000, kFrontEndSatellite, 2, nullptr},
      {459000000, kFrontEndCable, 0, "\\streams\\cab\\ts1.ts"},
      {459000000, kFrontEndTerrestrial, 0, nullptr},
      {762000000, kFrontEndTerrestrial, 0, "\\streams\\ter\\TDT_Francia.ts"},
      {10802000, kFrontEndSatellite, 0, "\\streams\\test\\defects.ts"},
      {10803000, kFrontEndSatellite, 3, "\\streams\\test\\packed_psi.ts"},
      {10720000, kFrontEndSatellite, 0, nullptr},
  };
  for (const Case& c : cases) {
    const char* file = tuner_streamFile(c.frequency, c.frontEnd, c.selector);
    // A null expected path means the lookup must return no file at all, not an empty string.
    if (!c.file)
      EXPECT_EQ(file, nullptr) << c.frequency;
    else
      EXPECT_STREQ(file, c.file) << c.frequency;
  }
}

// Last status each tuner reported through its callback, indexed by tuner number; it is global and
// is not cleared between tests.
int g_lastStatus[kTunerMax];
void onStatus(int tuner, int status) { g_lastStatus[tuner] = status; }

TEST(Tuner, TuningNeedsAConnectionAndLocksOnlyOnAnOpenedFile) {
  const int types[] = {kFrontEndSatellite, kFrontEndCable};
  // Two tuners are opened, so only indices 0 and 1 are valid, and tuning tuner 2 below fails.
  ASSERT_EQ(tuner_open(2, types), 0);
  tuner_setStatusCallback(0, onStatus);
  TuneParams params;
  params.frequency = 10719000;
  EXPECT_EQ(tuner_tune(0, &params), -1);  // no connection yet
  ASSERT_EQ(tuner_setConnection(1), 0);
  // The root holds no stream files here: a known frequency still gives no lock.
  EXPECT_EQ(tuner_tune(0, &params), 0);
  EXPECT_EQ(tuner_status(0), kTunerNotLocked);
  EXPECT_EQ(g_lastStatus[0], kTunerNotLocked);
  // The reported frequency is the tuned value divided by 1000: 10719000 reads back as 10719.
  uint32_t mhz = 0;
  tuner_frequency(0, &mhz);
  EXPECT_EQ(mhz, 10719u);
  EXPECT_EQ(tuner_lowBand(0), 0);
  // 10719000 reported lowBand 0, and 10600000 must report 1.
  params.frequency = 10600000;
  tuner_tune(0, &params);
  EXPECT_EQ(tuner_lowBand(0), 1);
  EXPECT_EQ(tuner_tune(2, &params), -1);
  // Acquire has a single holder: a second acquire fails until a release, and a release with
  // nothing held fails.
  EXPECT_EQ(tuner_acquire(), 0);
  EXPECT_EQ(tuner_acquire(), -1);
  EXPECT_EQ(tuner_release(), 0);
  EXPECT_EQ(tuner_release(), -1);
  tuner_close();
  // Closing drops the opened tuners, so setting the connection fails afterwards.
  EXPECT_EQ(tuner_setConnection(1), -1);
}

// Incremented from the section callback and read by the eventually poll, hence atomic; only
// non-null sections count.
std::atomic<int> g_patsOnTuner1{0};
void countPat(int, const uint8_t* section, int) {
  if (section) ++g_patsOnTuner1;
}

TEST(Tuner, LocksOnTheRowsFileAndFeedsItsOwnStream) {
  TempRoot root;
  std::string packets;
  // One PAT section on PID 0 is packetized and written to the path the stream table gives for
  // 12476000 with selector 1.
  for (const Bytes& p : Packetizer{0}.packets({makeSection(0x00, 0x0B02, 0, 0, 0)}, false))
    packets.append(p.begin(), p.end());
  root.write("\\streams\\sat\\hotbird_12480.ts", packets);
  const int types[] = {kFrontEndSatellite, kFrontEndSatellite};
  ASSERT_EQ(tuner_open(2, types), 0);
  tuner_setConnection(1);
  tuner_setStatusCallback(1, onStatus);
  // The filter is allocated on demux 1, so it sees only what tuner 1 feeds.
  int f = demux_allocSectionFilter(1);
  SectionFilterSettings settings;
  settings.pid = 0;
  settings.tableSelector = 0x00;
  demux_setFilter(f, &settings);
  demux_setCallback(f, countPat);
  demux_start(f);
  TuneParams params;
  params.frequency = 12476000;
  params.selector = 1;
  ASSERT_EQ(tuner_tune(1, &params), 0);
  EXPECT_EQ(tuner_status(1), kTunerLocked);
  EXPECT_EQ(g_lastStatus[1], kTunerLocked);
  EXPECT_TRUE(eventually([] { return g_patsOnTuner1 > 2; }));  // the file loops
  params.selector = 2;                                         // no row: unlocked, the stream closed
  tuner_tune(1, &params);
  EXPECT_EQ(tuner_status(1), kTunerNotLocked);
  demux_free(f);
  tuner_close();
}

// Angles are in hundredths of a degree, as the date-line comment's 17900 for 179.0 shows. Results
// -1, -2 and -3 come with a satellite beyond 18000, a site longitude beyond -18000 and a latitude
// beyond 9000, and the -4 case still writes an angle.
TEST(Positioner, Angles) {
  struct Case {
    int32_t satellite, siteLongitude, siteLatitude;
    int result;
    int32_t angle;
  };
  const Case cases[] = {
      {0, 1000, 4000, 0, 0},
      {1920, 0, 4000, 0, -2150},
      {-3000, 0, 4000, 0, 3350},
      {18001, 0, 4000, -1, 0},
      {1920, -18001, 4000, -2, 0},
      {1920, 0, 9001, -3, 0},
      {1920, -6000, 4000, -4, 7920},
      // Across the date line: 179.0 E seen from 179.0 W is 2 degrees west, not 358 east.
      {17900, -17900, 4000, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t angle = 0;
    EXPECT_EQ(positioner_angle(c.satellite, c.siteLongitude, c.siteLatitude, &angle), c.result) << c.satellite;
    // The date-line angle is not listed in the table; it is checked against an equivalent case
    // below.
    if (c.satellite != 17900) {
      EXPECT_EQ(angle, c.angle) << c.satellite;
    }
  }
  // The date-line case points as a satellite 2 degrees west does anywhere else.
  int32_t across = 0, near = 0;
  positioner_angle(17900, -17900, 4000, &across);
  // A satellite at -200 seen from longitude 0 has the same 2 degree westward offset, so both must
  // point alike and not straight ahead.
  positioner_angle(-200, 0, 4000, &near);
  EXPECT_EQ(across, near);
  EXPECT_NE(across, 0);
}

}  // namespace
