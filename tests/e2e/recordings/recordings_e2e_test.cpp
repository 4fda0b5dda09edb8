// The headless receiver records twenty seconds of a channel of the stream set and plays it back; the
// recording's files are checked against its metadata and by ffprobe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_index.h"
#include "host/root.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

class RecordingsJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
  static std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The first number named `name` in a dump.
  static long long field(const std::string& json, const std::string& name) {
    size_t at = json.find("\"" + name + "\": ");
    return at == std::string::npos ? -1000 : std::atoll(json.c_str() + at + name.size() + 4);
  }
};

TEST_F(RecordingsJourney, RecordTwentySecondsThenPlayPauseStepJumpAndStop) {
  std::string output;
  ASSERT_EQ(run("record_play.script", &output, 180), 0) << output;  // twenty seconds of recording in it
  std::string recording = read("recording.json"), stopped = read("stopped.json"), playing = read("playing.json"),
              paused = read("paused.json"), played = read("played.json");
  // While recording: one instant recording running, with 20 s captured.
  EXPECT_NE(recording.find("\"running\": [{\"slot\": "), std::string::npos) << recording;
  EXPECT_GE(field(recording, "seconds"), 20) << recording;
  // Stopped: finished, its duration the captured one.
  EXPECT_EQ(field(stopped, "finished"), 1) << stopped;
  long long duration = field(stopped, "duration");
  EXPECT_GE(duration, 20) << stopped;
  EXPECT_LE(duration, 60) << stopped;  // the reader may run ahead of real time between two polls
  EXPECT_NE(stopped.find("\"running\": []"), std::string::npos) << stopped;
  EXPECT_NE(playing.find("\"player\": {\"mode\": 2"), std::string::npos) << playing;
  EXPECT_NE(paused.find("\"player\": {\"mode\": 5"), std::string::npos) << paused;
  EXPECT_NE(played.find("\"player\": {\"mode\": 0, \"step\": 0, \"device\": -1"), std::string::npos) << played;
  for (const char* png : {"recording.png", "playing.png"}) EXPECT_TRUE(fs::exists(work / png)) << png;

  // The files: media, index and metadata side by side.
  fs::path pvr = root / "pqn/kelvo/app/kelvo/flash/hdd/PVR";
  size_t at = stopped.find(".TS\"");
  ASSERT_TRUE(at != std::string::npos && at >= 8) << stopped;
  std::string id = stopped.substr(at - 8, 8);
  fs::path media = pvr / (id + ".TS");
  ASSERT_TRUE(fs::exists(media));
  std::string met = bytes(pvr / "METADATA" / (id + ".MET"));
  ASSERT_EQ(met.size(), 2048u);
  EXPECT_EQ(static_cast<unsigned char>(met[2044]), 5);  // the current layout
  std::string index = bytes(pvr / (id + "ind.ind"));
  EXPECT_EQ(index.size(), kDvrIndexBytes);
  auto entries = dvrIndexParse(reinterpret_cast<const uint8_t*>(index.data()), index.size());
  EXPECT_FALSE(entries.empty());
  EXPECT_EQ(fs::file_size(media) % 188, 0u);

  // ffprobe reads the file as one transport stream whose length is the metadata's duration.
  if (std::system("ffprobe -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
  std::string probe = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + media.string() + "' 2>/dev/null";
  FILE* pipe = popen(probe.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[128] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, pipe);
  pclose(pipe);
  ASSERT_GT(n, 0u);
  std::printf("metadata %lld s, ffprobe %s", duration, buf);
  // The metadata holds the whole seconds of the recorded clock-reference span (cut down); ffprobe counts
  // the presentation-time span and the last frame, which run ahead of the clock reference by up to a
  // second: its figure lies from the metadata's up to two seconds above it.
  const double probed = std::atof(buf);
  EXPECT_GE(probed, static_cast<double>(duration) - 0.5);
  EXPECT_LT(probed, static_cast<double>(duration) + 2.0);
}

// Ten seconds recorded and played back through the decoders: the picture comes from the DVR source,
// pause, skip, jump and winding on move through the recording's real positions, the end of the file
// ends the playback, and the recordings screen previews the recording's own picture.
TEST_F(RecordingsJourney, PlaybackMovesThroughTheRecordingAndEndsAtItsEnd) {
  std::string output;
  ASSERT_EQ(run("play_positions.script", &output, 120), 0) << output;
  std::string playing = read("playing.json"), paused = read("paused.json"), skipped = read("skipped.json"),
              jumped = read("jumped.json"), ended = read("ended.json"), stopped = read("stopped.json");
  auto player = [](const std::string& json) { return json.substr(json.find("\"player\": {")); };
  // Playing: the main picture decodes the DVR source's video pipe, at least two seconds in.
  EXPECT_NE(playing.find("\"output\": 0, \"started\": 1, \"paused\": 0, \"pid\": 13, \"source\": 2"), std::string::npos)
      << playing;
  const long long total = field(player(playing), "total");
  EXPECT_GE(total, 9) << playing;
  EXPECT_LE(total, 30) << playing;
  EXPECT_GE(field(player(playing), "elapsed"), 2) << playing;
  // Held: a skip moves on to the next start picture (within a second or two), a jump lands on the
  // start picture at or before its second.
  const long long at = field(player(paused), "elapsed");
  EXPECT_GE(field(player(skipped), "elapsed"), at) << skipped;
  EXPECT_LE(field(player(skipped), "elapsed"), at + 2) << skipped;
  EXPECT_GE(field(player(jumped), "elapsed"), 2) << jumped;
  EXPECT_LE(field(player(jumped), "elapsed"), 3) << jumped;
  // Wound on at twice the speed, from beyond the jump.
  const std::string winding = read("winding.json");
  EXPECT_NE(winding.find("\"player\": {\"mode\": 4, \"step\": 1"), std::string::npos) << winding;
  EXPECT_GE(field(player(winding), "elapsed"), 4) << winding;
  // The end: paused by it, on the last start picture: within a picture group (one second in the stream
  // set) of the recording's end, counted in the index's whole seconds.
  EXPECT_EQ(field(player(ended), "pausedByEnd"), 1) << ended;
  EXPECT_GE(field(player(ended), "elapsed"), total - 2) << ended;
  EXPECT_NE(stopped.find("\"player\": {\"mode\": 0, \"step\": 0, \"device\": -1"), std::string::npos) << stopped;
  const std::string preview = read("preview.json");
  EXPECT_NE(preview.find("\"player\": {\"mode\": 2"), std::string::npos) << preview;
  EXPECT_NE(preview.find("\"output\": 0, \"started\": 1, \"paused\": 0, \"pid\": 13, \"source\": 2"), std::string::npos)
      << preview;
  for (const char* png : {"playing.png", "jumped.png", "ended.png", "preview.png"})
    EXPECT_TRUE(fs::exists(work / png)) << png;
}

// The teletext subtitles of a played recording show over its picture while another channel is on
// air: the teletext service reads them from the recording; stopping the playback ends them.
TEST_F(RecordingsJourney, SubtitlesOfAPlayedRecordingShowOverItsPicture) {
  std::string output;
  ASSERT_EQ(run("subtitles.script", &output, 120), 0) << output;
  const std::string shown = read("subtitles.json"), stopped = read("stopped.json");
  EXPECT_NE(shown.find("\"player\": {\"mode\": 2"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"number\": 1, \"name\": \"Erstes Testprogramm\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"text\": \"subtitles 888 shown\""), std::string::npos) << shown;
  EXPECT_EQ(stopped.find("subtitles 888"), std::string::npos) << stopped;
  const fs::path kept = fs::path(ORB_BINARY_DIR) / "recordings-pictures";
  fs::create_directories(kept);
  fs::copy_file(work / "subtitles.png", kept / "subtitles.png", fs::copy_options::overwrite_existing);
}

// A timeshift: held while the recorder writes, then played from the buffer through the DVR source,
// behind the broadcast and moving on with it.
TEST_F(RecordingsJourney, TimeshiftPlaysTheBufferBehindTheBroadcast) {
  std::string output;
  ASSERT_EQ(run("timeshift.script", &output, 90), 0) << output;
  const std::string paused = read("ts_paused.json"), playing = read("ts_playing.json"), later = read("ts_later.json");
  auto player = [](const std::string& json) { return json.substr(json.find("\"player\": {")); };
  auto recorded = [](const std::string& json) { return field(json.substr(json.find("\"running\": [")), "seconds"); };
  EXPECT_NE(paused.find("\"player\": {\"mode\": 5"), std::string::npos) << paused;
  EXPECT_NE(playing.find("\"output\": 0, \"started\": 1, \"paused\": 0, \"pid\": 13, \"source\": 2"), std::string::npos)
      << playing;
  // Held a while: the playback runs behind what is recorded, and moves on.
  EXPECT_LT(field(player(playing), "elapsed"), recorded(playing)) << playing;
  EXPECT_GT(field(player(later), "elapsed"), field(player(playing), "elapsed")) << later;
  EXPECT_LT(field(player(later), "elapsed"), recorded(later)) << later;
  EXPECT_TRUE(fs::exists(work / "ts_playing.png"));
}

// The program killed while it records: the recording's metadata, rewritten while it ran, says how
// long the media file really is (not the four hours planned), and the file and index read back.
TEST_F(RecordingsJourney, ARecordingKilledMidWriteSaysHowLongItIs) {
  const std::string command = "cd '" + work.string() +
                              "' && setsid '" ORB_REMOTE "' --root root --script '" ORB_SCRIPTS
                              "/killed_mid_write.script' --timeout 150 > out.txt 2>&1 & echo $!";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  long pid = 0;
  ASSERT_EQ(fscanf(pipe, "%ld", &pid), 1);
  pclose(pipe);
  bool ready = false;
  for (int i = 0; i < 1200 && !ready; ++i) {
    ready = fs::exists(work / "ready.json");
    if (!ready) usleep(100000);
  }
  usleep(200000);  // the dump is written whole
  ::kill(static_cast<pid_t>(-pid), SIGKILL);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ASSERT_TRUE(ready) << read("out.txt");
  for (int i = 0; i < 100 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i) usleep(50000);

  const fs::path pvr = root / "pqn/kelvo/app/kelvo/flash/hdd/PVR";
  fs::path met;
  for (const auto& entry : fs::directory_iterator(pvr / "METADATA"))
    if (entry.path().extension() == ".MET") met = entry.path();
  ASSERT_FALSE(met.empty());
  std::string bytes = RecordingsJourney::bytes(met);
  ASSERT_EQ(bytes.size(), 2048u);
  auto word = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(word(1620), 0u);  // not finished
  const uint32_t duration = word(1552);
  EXPECT_GE(duration, 8u);
  EXPECT_EQ(word(1700), 14400u);  // planned: the default length
  const fs::path media = pvr / (met.stem().string() + ".TS");
  ASSERT_TRUE(fs::exists(media));
  host_setRoot(root.string());
  const uint32_t written = dvrMediaSeconds(("/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/" + media.filename().string()).c_str());
  host_setRoot(".");
  EXPECT_LE(duration, written + 1);
  std::string index = RecordingsJourney::bytes(pvr / (met.stem().string() + "ind.ind"));
  EXPECT_FALSE(dvrIndexParse(reinterpret_cast<const uint8_t*>(index.data()), index.size()).empty());
}

// Closing the program while a recording runs finishes the recording first (its index written out to
// its full size) and shuts down cleanly: no task still feeds the recorder after the program has gone.
TEST_F(RecordingsJourney, ClosingWhileRecordingFinishesTheRecordingFirst) {
  std::string output;
  ASSERT_EQ(run("close_while_recording.script", &output), 0) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
  const fs::path pvr = root / "pqn/kelvo/app/kelvo/flash/hdd/PVR";
  int indexes = 0;
  for (const auto& entry : fs::directory_iterator(pvr))
    if (entry.path().string().size() > 7 && entry.path().string().ends_with("ind.ind")) {
      ++indexes;
      EXPECT_EQ(fs::file_size(entry.path()), kDvrIndexBytes) << entry.path();
    }
  EXPECT_EQ(indexes, 1);
}

}  // namespace
