// The demo's journey plays through on the preset channels and the stream set and leaves a picture at
// each of its stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/remote_test.h"

namespace {

class DemoJourney : public RemoteTest {};

TEST_F(DemoJourney, PlaysThroughAndLeavesAPictureAtEachStop) {
  addBuiltChannelsAndStreams();
  std::string output;
  ASSERT_EQ(run("journey.script", &output, 240), 0) << output;
  for (const char* picture : {"1-installation-menu.png", "2-a-zap-with-its-channel-bar.png", "3-channel-list.png",
                              "4-guide.png", "5-main-menu.png"})
    EXPECT_GT(std::filesystem::file_size(work / picture), 1000u) << picture;
}

}  // namespace
