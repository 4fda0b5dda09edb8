// Scans tune through TV control while it exists, and through the stream-file tuner without it.
#include <gtest/gtest.h>

#include "broadcast/scan/scanner.h"
#include "tv_fixture.h"

namespace {

using TvScan = TvTest;
using Lines = std::vector<std::string>;

TEST_F(TvScan, ScannersTuneThroughTvControlWhileItExists) {
  ASSERT_TRUE(tvControl());
  DVBScanner* scanner = scannerCreate();
  ASSERT_TRUE(scanner);
  ASSERT_TRUE(scanner->tuning.tune);
  EXPECT_EQ(scanner->tuning.input, 0);
  log.take();
  RecordRef<Transport> high = transportById(2);  // 12000 H, universal LNB: automatic tone, p 1
  EXPECT_TRUE(scanner->tuning.tune(high.get(), scanner->tuning.user));
  EXPECT_EQ(log.take(), (Lines{"tune 0 12000000 sel 5", "si 0"}));
  EXPECT_EQ(tvPath(0)->transportId, 2u);
  devices.failTunes = 2;  // both tries fail: the path is released
  EXPECT_FALSE(scanner->tuning.tune(transportById(1).get(), scanner->tuning.user));
  EXPECT_EQ(tvPath(0)->transportId, 0u);
  object_delete(scanner);

  ScanTuning own;
  own.tune = [](const Transport*, void*) { return true; };
  scanner = scannerCreate(own);  // a tuning of its own is kept
  EXPECT_EQ(scanner->tuning.tune, own.tune);
  object_delete(scanner);

  tvShutdown();
  scanner = scannerCreate();
  EXPECT_FALSE(scanner->tuning.tune);  // tools and tests without TV control: the stream-file tuning
  object_delete(scanner);
}

}  // namespace
