// The player against the DVR device: its modes and steps as one table of key presses, the end of a
// file, and the start of a timeshift.
#include <gtest/gtest.h>

#include <atomic>

#include "devices/dvr/dvr.h"
#include "pvr/recordings/dvr_file.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_paths.h"
#include "support/tasks.h"
#include "support/temp_root.h"

namespace {

const std::string kHdd = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/";
std::atomic<int> g_ended{0}, g_resumed{0}, g_frozen{0};

class Player : public TempRootTest {
 protected:
  void SetUp() override {
    recordingMakeFolders(kStoreDisk);
    g_ended = g_resumed = g_frozen = 0;
    PlayerHooks hooks;
    hooks.ended = [] { ++g_ended; };
    hooks.liveResume = [] { ++g_resumed; };
    hooks.liveFreeze = [] { ++g_frozen; };
    playerSetHooks(hooks);
    dvr_setEndDelayMs(60000);  // no end of file unless a test asks for it
  }
  void TearDown() override {
    playerStop();
    playerSetHooks({});
    dvr_setEndDelayMs(5000);
  }
  static RecordingRef recording(uint32_t id, int kind = kRecInstant) {
    auto r = std::make_shared<Recording>();
    r->id = id;
    r->kind = kind;
    r->mediaPath = recordingMediaPathFor(id, kMediaVideo, kStoreDisk);
    r->indexPath = recordingIndexPathFor(id, kMediaVideo, kStoreDisk);
    return r;
  }
};

enum Key { kPlay, kPause, kResume, kRewind, kForward, kStepBack, kStepOn, kJump, kStop };

TEST_F(Player, ModesAndStepsOfEveryKey) {
  struct Row {
    Key key;
    int argument;
    int result, mode, step;
    int32_t command, deviceArgument;  // the device's last accepted command; -1: not checked
  };
  const Row rows[] = {
      {kPlay, 0, 1, kPlayerPlaying, 0, DVR_CMD_PLAY, 0},
      {kForward, 0, 1, kPlayerForwarding, 1, DVR_CMD_FF, DVR_FF_2x},
      {kForward, 0, 2, kPlayerForwarding, 2, DVR_CMD_FF, DVR_FF_4x},
      {kForward, 0, 3, kPlayerForwarding, 3, DVR_CMD_FF, DVR_FF_8x},
      {kForward, 0, kForwardWrap, kPlayerForwarding, kForwardWrap, -1, -1},  // the wrap seeks 300 s on
      {kForward, 0, kForwardWrap, kPlayerForwarding, kForwardWrap, -1, -1},  // and stays there
      {kForward, 2, 2, kPlayerForwarding, 2, DVR_CMD_FF, DVR_FF_4x},         // the manager's wrap sets step 2
      {kForward, 0, 3, kPlayerForwarding, 3, DVR_CMD_FF, DVR_FF_8x},         // so the next press gives 3
      // The device refuses rewinding without ten written index entries behind: mode and step stay.
      {kRewind, 0, 0, kPlayerForwarding, 3, DVR_CMD_FF, DVR_FF_8x},
      {kPause, 0, 1, kPlayerPaused, 0, -1, -1},
      {kStepBack, 0, 1, kPlayerPaused, 0, -1, -1},
      {kStepOn, 0, 1, kPlayerPaused, 0, -1, -1},
      {kJump, 600, 1, kPlayerPaused, 0, -1, -1},
      {kResume, 0, 1, kPlayerPlaying, 0, DVR_CMD_PLAY, -1},
      {kJump, 60, 1, kPlayerPaused, 0, -1, -1},  // a jump pauses first
      {kForward, 0, 1, kPlayerForwarding, 1, DVR_CMD_FF, DVR_FF_2x},
      {kPlay, 0, 1, kPlayerPlaying, 0, DVR_CMD_PLAY, -1},  // the same recording plays on
      {kStop, 0, 1, kPlayerStopped, 0, -1, -1},
      {kPause, 0, 0, kPlayerStopped, 0, -1, -1},  // nothing to pause
      {kForward, 0, 0, kPlayerStopped, 0, -1, -1},
  };
  RecordingRef r = recording(0x123);
  int row = 0;
  for (const Row& x : rows) {
    SCOPED_TRACE("row " + std::to_string(row++));
    int result = 0;
    switch (x.key) {
      case kPlay:
        result = playerPlay(r);
        break;
      case kPause:
        result = playerPause();
        break;
      case kResume:
        result = playerResume();
        break;
      case kRewind:
        result = playerRewind(x.argument);
        break;
      case kForward:
        result = playerForward(x.argument);
        break;
      case kStepBack:
        result = playerStep(0);
        break;
      case kStepOn:
        result = playerStep(1);
        break;
      case kJump:
        result = playerJump(x.argument);
        break;
      case kStop:
        result = playerStop();
        break;
    }
    PlayerView v = playerView();
    EXPECT_EQ(result, x.result);
    EXPECT_EQ(v.mode, x.mode);
    EXPECT_EQ(v.step, x.step);
    DvrSlot slot;
    if (x.command >= 0) {
      ASSERT_TRUE(dvr_slot(v.device, &slot));
      EXPECT_EQ(slot.command, x.command);
      if (x.deviceArgument >= 0) {
        EXPECT_EQ(slot.argument, x.deviceArgument);
      }
    }
  }
  EXPECT_EQ(playerView().device, -1);
  EXPECT_FALSE(dvrFileIsOpen(r->mediaPath.c_str()));
  EXPECT_EQ(g_resumed, 2);  // leaving each pause gives the decoders back
}

TEST_F(Player, TheEndOfTheFilePausesAndTellsTheManager) {
  RecordingRef r = recording(0x124);
  dvr_setEndDelayMs(0);
  ASSERT_EQ(playerPlay(r), 1);
  ASSERT_TRUE(eventually([] { return g_ended.load() == 1; }));
  PlayerView v = playerView();
  EXPECT_EQ(v.mode, kPlayerPaused);
  EXPECT_TRUE(v.pausedByEnd);  // not a pause of the user: a timeshift that caught up returns to live
  EXPECT_EQ(v.previousMode, kPlayerPlaying);
  EXPECT_EQ(playerPause(), 1);
  EXPECT_FALSE(playerView().pausedByEnd);
}

TEST_F(Player, TimeshiftRemovesStaleBuffersButNeverTheLiveOne) {
  RecordingRef stale = recording(0x200, kRecTimeshift2);
  write(stale->mediaPath, "old");
  write(stale->indexPath, "old");
  ASSERT_EQ(playerStartTimeshift(stale), 1);
  EXPECT_EQ(read(stale->mediaPath), "");  // reopened empty for the new buffer
  EXPECT_EQ(playerView().mode, kPlayerPaused);
  EXPECT_EQ(g_frozen, 1);
  playerStop();

  // The recorder already writes this buffer: it stays whole.
  RecordingRef live = recording(0x201, kRecTimeshift);
  ASSERT_GE(dvrFileOpen(live->mediaPath.c_str(), 16), 0);
  write(live->mediaPath, "recorded so far");
  ASSERT_EQ(playerStartTimeshift(live), 1);
  EXPECT_EQ(read(live->mediaPath), "recorded so far");
  playerStop();
  EXPECT_TRUE(dvrFileIsOpen(live->mediaPath.c_str()));  // the recorder's use remains
  EXPECT_TRUE(dvrFileClose(live->mediaPath.c_str()));
  EXPECT_EQ(playerStartTimeshift(recording(0x202, kRecInstant)), 0);  // not a timeshift
}

}  // namespace
