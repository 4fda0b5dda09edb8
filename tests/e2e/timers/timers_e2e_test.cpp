// Timers in the headless receiver: a switch timer asks and switches when the clock reaches it, and a
// daily timer missed while the receiver was closed fires the next day.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_test.h"

namespace {

class TimerJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
};

TEST_F(TimerJourney, ASwitchTimerAsksThenChangesTheChannel) {
  std::string output;
  ASSERT_EQ(run("switch_timer.script", &output), 0) << output;
  // 2026-12-14 20:02:00 UTC, once, switch only, listed with its next occurrence.
  EXPECT_NE(read("before.json").find("\"start\": 1797278520, \"duration\": 600, \"repeat\": 0, \"target\": 0"),
            std::string::npos)
      << read("before.json");
  EXPECT_NE(read("before.json").find("\"next\": 1797278520"), std::string::npos);
  EXPECT_NE(read("after.json").find("\"fired\": 1"), std::string::npos) << read("after.json");
}

TEST_F(TimerJourney, ARecordTimerRecordsItsChannelAndStopsAtItsEnd) {
  std::string output;
  ASSERT_EQ(run("record_timer.script", &output), 0) << output;
  // A timer recording (kind 3) of the channel's service, in the catalogue while it runs, and no longer
  // running once the timer's time is over.
  const std::string recording = read("recording.json"), stopped = read("stopped.json");
  EXPECT_NE(recording.find("\"kind\": 3, \"mediaKind\": 0"), std::string::npos) << recording;
  EXPECT_NE(recording.find("\"running\": [{"), std::string::npos) << recording;
  EXPECT_NE(stopped.find("\"running\": []"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("\"finished\": 1"), std::string::npos) << stopped;
}

TEST_F(TimerJourney, ADailyTimerMissedWhileClosedFiresTheNextDay) {
  std::string output;
  ASSERT_EQ(run("daily_set.script", &output), 0) << output;
  output.clear();
  ASSERT_EQ(run("daily_missed.script", &output), 0) << output;
  // Moved from 2026-12-14 20:00 to 2026-12-15 20:00 UTC without firing, then on to the 16th.
  EXPECT_NE(read("missed.json").find("\"start\": 1797364800"), std::string::npos) << read("missed.json");
  EXPECT_NE(read("fired.json").find("\"start\": 1797451200"), std::string::npos) << read("fired.json");
}

}  // namespace
