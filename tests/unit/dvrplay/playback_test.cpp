// A recording of a service of the stream set (its looping file captured several times over), played
// by the DVR device: where jumps and steps land, with index entries and by time without them, the end
// of the file in normal and trick play, the way back from rewinding, and the packets that reach the
// decoders' pipes and the DVR source's other taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "broadcast/teletext/ttx_service.h"
#include "devices/decoder/av_control.h"
#include "devices/decoder/lav_video_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/demux/demux_tap.h"
#include "devices/dvr/dvr.h"
#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_playback.h"
#include "support/tasks.h"
#include "support/temp_root.h"

namespace {

const char* const kMedia = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00000001.TS";
const char* const kIndex = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00000001ind.ind";
const char* const kRadio = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00000002.AU";
constexpr int kLoops = 12;  // of the one-second stream file: a start picture a second

std::atomic<int> g_ended{0}, g_normal{0};
std::atomic<int> g_video{0}, g_audio{0}, g_clock{0}, g_teletext{0}, g_subtitles{0}, g_other{0};
std::atomic<int> g_firstVideoIsKey{-1};  // whether the first video packet since the reset began a start picture

void onEvent(int32_t, int32_t event) {
  if (event == DVR_EVENT_PLAY_END) ++g_ended;
  if (event == DVR_EVENT_NORMAL_PLAY) ++g_normal;
}

// The recording of "Erstes Testprogramm" carries teletext on PID 260 and subtitles on 261; its video
// and chosen sound (257, 258) must reach the taps only on the pipes.
void tap(int, const uint8_t* p, void*) {
  int pid = ((p[1] & 0x1F) << 8) | p[2];
  if (pid == kDvrVideoPipe) {
    if (g_video++ == 0) g_firstVideoIsKey = dvr_startsKeyPicture(p, 0x02);
  } else if (pid == kDvrAudioPipe)
    ++g_audio;
  else if (pid == kDvrPcrPipe)
    ++g_clock;
  else if (pid == 260)
    ++g_teletext;
  else if (pid == 261)
    ++g_subtitles;
  else if (pid < 0x20 || pid == 257 || pid == 258)
    ++g_other;
}

// Waits for a condition the playback task makes true; the limit only keeps a broken build from hanging.
template <class F>
bool waitFor(F done) {
  for (int i = 0; i < 6000 && !done(); ++i) process_sleep(10);
  return done();
}

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Playback : public TempRootTest {
 protected:
  void SetUp() override {
    const std::string stream = std::string(ORB_BINARY_DIR) + "/root/streams/sat/astra_10744.ts";
    // A build without the tools (the ThreadSanitizer step) prepares no receiver root of its own.
    if (!std::filesystem::exists(stream)) GTEST_SKIP() << "this build has no stream set: " << stream;
    ts = readHost(stream);
    ASSERT_GE(ts.size(), 100u * kTsPacket);
    DvrCapture capture(257);  // "Erstes Testprogramm": MPEG-2 video, sound, clock reference on the video
    std::vector<uint8_t> media = record(capture);
    entries = capture.takeClosedEntries();
    entries.push_back(capture.openEntry());
    seconds = capture.seconds();
    std::string index(kDvrIndexBytes, '\0');
    for (size_t i = 0; i < entries.size(); ++i)
      dvrIndexEncode(entries[i], reinterpret_cast<uint8_t*>(index.data()) + i * kDvrIndexEntryBytes);
    write(kMedia, std::string(media.begin(), media.end()));
    write(kIndex, index);
    g_ended = g_normal = g_video = g_audio = g_clock = g_teletext = g_subtitles = g_other = 0;
    demux_setTapAt(kDemuxDvrSource, 0, tap, nullptr);
    DvrSlot slot;
    slot.tunerBit = -1;
    slot.endCallback = onEvent;
    std::strcpy(slot.mediaPath, kMedia);
    std::strcpy(slot.indexPath, kIndex);
    ASSERT_EQ(dvr_open(&slot, &h), DVR_OK);
    ASSERT_TRUE(dvr_playbackActive(h));
  }
  void TearDown() override {
    if (h < 0) return;
    dvr_close(h);
    demux_setTapAt(kDemuxDvrSource, 0, nullptr, nullptr);
  }
  // The stream file looped kLoops times through a capture.
  std::vector<uint8_t> record(DvrCapture& capture) const {
    std::vector<uint8_t> media;
    for (int loop = 0; loop < kLoops; ++loop)
      for (size_t at = 0; at + kTsPacket <= ts.size(); at += kTsPacket)
        capture.feed(reinterpret_cast<const uint8_t*>(ts.data()) + at, media);
    return media;
  }
  // Another playback slot of a file, without an index; its tables read.
  int32_t openWithoutIndex(const char* media) {
    DvrSlot slot;
    slot.tunerBit = -1;
    slot.endCallback = onEvent;
    std::strcpy(slot.mediaPath, media);
    int32_t other = -1;
    EXPECT_EQ(dvr_open(&slot, &other), DVR_OK);
    DvrPlaybackInfo i;
    EXPECT_TRUE(waitFor([&] { return dvr_playbackInfo(other, &i) && i.pcrPid >= 0 && i.totalSeconds > 0; }));
    return other;
  }
  static DvrPlaybackInfo infoOf(int32_t handle) {
    DvrPlaybackInfo i;
    EXPECT_TRUE(dvr_playbackInfo(handle, &i));
    return i;
  }
  DvrPlaybackInfo info() const { return infoOf(h); }
  // The last start picture at or before `s` seconds from the start.
  int landing(int64_t s) const {
    int found = 0;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].seconds <= s) found = static_cast<int>(i);
    return found;
  }
  int last() const { return static_cast<int>(entries.size()) - 1; }

  int32_t h = -1;
  std::string ts;
  std::vector<DvrIndexEntry> entries;
  uint32_t seconds = 0;
};

TEST_F(Playback, StepsAndJumpsLandOnStartPictures) {
  ASSERT_GE(seconds, static_cast<uint32_t>(kLoops - 1));
  ASSERT_GT(entries.size(), 10u);
  enum Op { kJump, kBy, kStep };
  struct Row {
    Op op;
    int argument;
    int entry;  // where playback stands after
  };
  const Row rows[] = {
      {kJump, 3, landing(3)},
      {kStep, 1, landing(3) + 1},
      {kStep, 0, landing(3)},  // standing on a start picture, back goes to the one before
      {kStep, 0, landing(3) - 1},
      {kJump, 0, 0},
      {kStep, 0, 0},  // nothing before the first
      {kJump, 100000, last()},
      {kStep, 1, last()},
      {kBy, -2, landing(entries.back().seconds - 2)},  // a step of seconds is relative
      {kJump, -5, 0},
  };
  int row = 0;
  for (const Row& x : rows) {
    SCOPED_TRACE("row " + std::to_string(row++));
    int32_t done = x.op == kJump ? dvr_jump(h, x.argument) : dvr_step(h, x.argument);
    EXPECT_EQ(done, DVR_OK);
    DvrPlaybackInfo i = info();
    const DvrIndexEntry& e = entries[static_cast<size_t>(x.entry)];
    EXPECT_EQ(i.entry, x.entry);
    EXPECT_EQ(i.packet, e.firstPacket);
    EXPECT_EQ(i.elapsedSeconds, e.seconds);
    EXPECT_EQ(i.speed, 0);  // held
  }
  // Held, each move shows the start picture landed on: its video reaches the video pipe, and nothing
  // leaves the device on any PID but the pipes.
  EXPECT_TRUE(waitFor([] { return g_video.load() > 0; }));
  DvrPlayInfo played;
  EXPECT_EQ(dvr_getPlayInfo(h, &played), DVR_OK);
  EXPECT_TRUE(waitFor([&] { return dvr_getPlayInfo(h, &played) == 0 && played.totalSeconds == int32_t(seconds); }));
  EXPECT_EQ(info().videoPid, 257);
  EXPECT_EQ(info().pcrPid, 257);
  EXPECT_EQ(info().audioPid, 258);  // the first sound track (German)
  EXPECT_EQ(g_other.load(), 0);
  EXPECT_EQ(g_teletext.load(), 0) << "held, only the start pictures leave the device";
}

// Without index entries — the video recording's index lost, and a radio recording — moves go by the
// clock reference: jumps and skips to the time asked, steps by a second, and trick play by time.
TEST_F(Playback, WithoutIndexEntriesPositionsGoByTime) {
  DvrCapture radioCapture(261);  // "Radio Eins": sound only, the clock reference on it
  std::vector<uint8_t> radio = record(radioCapture);
  ASSERT_FALSE(radioCapture.hasVideo());
  write(kRadio, std::string(radio.begin(), radio.end()));
  const int32_t lost = openWithoutIndex(kMedia), sound = openWithoutIndex(kRadio);
  enum Op { kJump, kBy, kStep };
  struct Row {
    int32_t handle;
    Op op;
    int argument;
    uint32_t seconds;  // where playback stands after
  };
  const uint32_t end = infoOf(sound).totalSeconds;
  ASSERT_GE(end, static_cast<uint32_t>(kLoops - 1));
  const Row rows[] = {
      {lost, kJump, 5, 5},  {lost, kStep, 1, 6},
      {lost, kStep, 0, 5},  {lost, kBy, 3, 8},
      {lost, kBy, -30, 0},  {sound, kJump, 7, 7},
      {sound, kBy, -2, 5},  {sound, kStep, 0, 4},
      {sound, kStep, 1, 5}, {sound, kJump, 0, 0},
      {sound, kStep, 0, 0}, {sound, kJump, 100000, end},  // past the end: the last clock reference
  };
  int row = 0;
  for (const Row& x : rows) {
    SCOPED_TRACE("row " + std::to_string(row++));
    const uint32_t before = infoOf(x.handle).packet;
    EXPECT_EQ(x.op == kJump ? dvr_jump(x.handle, x.argument) : dvr_step(x.handle, x.argument), DVR_OK);
    DvrPlaybackInfo i = infoOf(x.handle);
    EXPECT_EQ(i.elapsedSeconds, x.seconds);
    EXPECT_EQ(i.entry, static_cast<int32_t>(x.seconds));  // a second stands for an entry
    if (x.seconds != 0 && x.op != kJump) {
      EXPECT_NE(i.packet, before);
    }
  }
  // The video recording lands on start pictures, which show while held.
  EXPECT_TRUE(waitFor([] { return g_video.load() > 0; }));

  // Trick play by time: forward into the end, and back into normal play at the start; rewinding is
  // refused within ten seconds of the start.
  for (int32_t handle : {sound, lost}) {
    g_ended = g_normal = 0;
    ASSERT_EQ(dvr_jump(handle, 0), DVR_OK);
    EXPECT_EQ(dvr_command(handle, DVR_CMD_RW, DVR_RW_8x), DVR_TRICK_REFUSED);
    ASSERT_EQ(dvr_command(handle, DVR_CMD_FF, DVR_FF_8x), DVR_OK);
    ASSERT_TRUE(waitFor([] { return g_ended.load() == 1; }));
    EXPECT_TRUE(infoOf(handle).ended);
    ASSERT_EQ(dvr_command(handle, DVR_CMD_PAUSE, DVR_NONE), DVR_OK);
    ASSERT_EQ(dvr_jump(handle, 11), DVR_OK);
    ASSERT_EQ(dvr_command(handle, DVR_CMD_RW, DVR_RW_8x), DVR_OK);
    ASSERT_TRUE(waitFor([] { return g_normal.load() == 1; }));
    EXPECT_EQ(infoOf(handle).speed, 1);
    EXPECT_LT(infoOf(handle).elapsedSeconds, 2u);
    ASSERT_EQ(dvr_command(handle, DVR_CMD_PAUSE, DVR_NONE), DVR_OK);
  }
  dvr_close(lost);
  dvr_close(sound);
}

// Normal play goes on from where it was paused, but its video only from the next start picture: the
// decoders are given nothing they could not decode.
TEST_F(Playback, NormalPlayHandsOnVideoFromAStartPicture) {
  ASSERT_EQ(dvr_jump(h, 2), DVR_OK);
  ASSERT_EQ(dvr_command(h, DVR_CMD_PLAY, DVR_NONE), DVR_OK);
  ASSERT_TRUE(waitFor([] { return g_video.load() > 100; }));
  ASSERT_EQ(dvr_command(h, DVR_CMD_PAUSE, DVR_NONE), DVR_OK);
  const DvrPlaybackInfo paused = info();  // mostly within a group of pictures, rarely at its start
  g_video = 0, g_firstVideoIsKey = -1;
  ASSERT_EQ(dvr_command(h, DVR_CMD_PLAY, DVR_NONE), DVR_OK);
  ASSERT_TRUE(waitFor([] { return g_video.load() > 0; }));
  EXPECT_EQ(g_firstVideoIsKey.load(), 1);
  EXPECT_GT(info().elapsedSeconds, paused.elapsedSeconds);
}

// The alternative sound (the channel's track was not its default one) is the second track (English).
TEST_F(Playback, TheAlternativeSoundIsTheSecondTrack) {
  DvrSlot slot;
  slot.tunerBit = -1;
  slot.audioStreamType = 14;
  std::strcpy(slot.mediaPath, kMedia);
  int32_t other = -1;
  ASSERT_EQ(dvr_open(&slot, &other), DVR_OK);
  DvrPlaybackInfo i;
  EXPECT_TRUE(waitFor([&] { return dvr_playbackInfo(other, &i) && i.audioPid >= 0; }));
  EXPECT_EQ(i.audioPid, 259);
  dvr_close(other);
}

TEST_F(Playback, PlaysToTheEndOfTheFileAtTheRecordedRateAndAgainFromTheStart) {
  const int64_t from = seconds - 2;
  ASSERT_EQ(dvr_jump(h, static_cast<int32_t>(from)), DVR_OK);
  const uint32_t start = info().elapsedSeconds;
  int64_t began = nowMs();
  ASSERT_EQ(dvr_command(h, DVR_CMD_PLAY, DVR_NONE), DVR_OK);
  ASSERT_TRUE(waitFor([] { return g_ended.load() == 1; }));
  // Paced by the clock reference: the rest of the recording took at least its own length to play
  // (less half a second for the first chunk read). A slower machine only makes it take longer.
  EXPECT_GE(nowMs() - began, (int64_t{seconds} - start) * 1000 - 500);
  DvrPlaybackInfo end = info();
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.speed, 0);
  EXPECT_GE(end.elapsedSeconds, seconds - 1);
  EXPECT_GT(g_audio.load(), 0);
  EXPECT_GT(g_clock.load(), 0);
  // Teletext and subtitles reach the DVR source's taps on their own PIDs, as from a tuner.
  EXPECT_GT(g_teletext.load(), 0);
  EXPECT_GT(g_subtitles.load(), 0);
  EXPECT_EQ(g_other.load(), 0);
  EXPECT_EQ(info().teletextPid, 260);
  EXPECT_EQ(info().subtitlePid, 261);

  // Played again from the end, it starts over.
  ASSERT_EQ(dvr_command(h, DVR_CMD_PLAY, DVR_NONE), DVR_OK);
  DvrPlaybackInfo again = info();
  EXPECT_FALSE(again.ended);
  EXPECT_EQ(again.speed, 1);
  EXPECT_LT(again.elapsedSeconds, 2u);
}

TEST_F(Playback, TrickPlayRunsIntoTheEndOrBackToNormalPlayAtTheStart) {
  struct Row {
    int32_t command, argument;
    int from;  // seconds from the start
    bool ends;
  };
  const Row rows[] = {
      {DVR_CMD_FF, DVR_FF_8x, 0, true},
      {DVR_CMD_RW, DVR_RW_8x, static_cast<int>(seconds), false},
  };
  for (const Row& x : rows) {
    SCOPED_TRACE(x.command);
    g_ended = g_normal = 0;
    ASSERT_EQ(dvr_command(h, DVR_CMD_PAUSE, DVR_NONE), DVR_OK);
    ASSERT_EQ(dvr_jump(h, x.from), DVR_OK);
    ASSERT_EQ(dvr_command(h, x.command, x.argument), DVR_OK);
    EXPECT_EQ(info().speed, x.command == DVR_CMD_FF ? 8 : -8);
    if (x.ends) {
      ASSERT_TRUE(waitFor([] { return g_ended.load() == 1; }));
      EXPECT_TRUE(info().ended);
      EXPECT_EQ(info().elapsedSeconds, entries.back().seconds);
    } else {
      ASSERT_TRUE(waitFor([] { return g_normal.load() == 1; }));
      DvrPlaybackInfo i = info();
      EXPECT_EQ(i.speed, 1);
      EXPECT_LT(i.elapsedSeconds, 2u);
    }
  }
  // Near the start, rewinding is refused: it needs ten start pictures behind.
  ASSERT_EQ(dvr_command(h, DVR_CMD_PAUSE, DVR_NONE), DVR_OK);
  ASSERT_EQ(dvr_jump(h, 0), DVR_OK);
  EXPECT_EQ(dvr_command(h, DVR_CMD_RW, DVR_RW_2x), DVR_TRICK_REFUSED);
}

// A slot whose file cannot be read plays nothing and keeps the simulated end.
TEST_F(Playback, AFileThatCannotBeReadPlaysNothing) {
  DvrSlot slot;
  slot.tunerBit = -1;
  std::strcpy(slot.mediaPath, "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/missing.TS");
  int32_t other = -1;
  ASSERT_EQ(dvr_open(&slot, &other), DVR_OK);
  EXPECT_FALSE(dvr_playbackActive(other));
  EXPECT_EQ(dvr_jump(other, 3), DVR_OK);
  dvr_close(other);
}

}  // namespace

namespace {

// The teletext service on the DVR source decodes the pages of the recording being played, as it
// decodes a tuner's.
TEST_F(Playback, TeletextOfAPlayedRecordingDecodes) {
  ASSERT_EQ(dvr_command(h, DVR_CMD_PLAY, DVR_NONE), DVR_OK);
  ASSERT_TRUE(waitFor([&] { return info().teletextPid > 0; }));
  ASSERT_TRUE(teletextStart(kDemuxDvrSource, info().teletextPid, 100));
  EXPECT_TRUE(waitFor([] { return teletextView().found; }));
  EXPECT_GT(teletextView().pagesStored, 0u);
  teletextStop();
}

}  // namespace

namespace {

// Trick play hands the H.264 decoder one start picture at a time, each closed by a sequence end: each
// must come out at once, however many came before ("H.264 HD", PID 305 of the stream set).
bool startsPicture(const std::vector<uint8_t>& pes) {
  for (size_t i = 0; i + 3 < pes.size(); ++i)
    if (pes[i] == 0 && pes[i + 1] == 0 && pes[i + 2] == 1 && ((pes[i + 3] & 0x1F) == 5 || (pes[i + 3] & 0x1F) == 7))
      return true;
  return false;
}

TEST(LoneStartPictures, EachComesOutOfTheH264DecoderAtItsEnd) {
  const std::string stream = std::string(ORB_BINARY_DIR) + "/root/streams/sat/astra_10744.ts";
  if (!std::filesystem::exists(stream)) GTEST_SKIP() << "this build has no stream set: " << stream;
  std::ifstream in(stream, std::ios::binary);
  const std::string ts((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::vector<uint8_t>> pictures;  // the video's PES packets that hold a start picture
  PesAssembler assembler(
      [](const PesPacket& p, void* c) {
        std::vector<uint8_t> pes(p.payload, p.payload + p.size);
        if (startsPicture(pes)) static_cast<std::vector<std::vector<uint8_t>>*>(c)->push_back(pes);
      },
      &pictures);
  for (int loop = 0; loop < 4; ++loop)
    for (size_t at = 0; at + kTsPacket <= ts.size(); at += kTsPacket)
      if (const auto* p = reinterpret_cast<const uint8_t*>(ts.data()) + at; ts_pid(p) == 305) assembler.push(p);
  ASSERT_GE(pictures.size(), 3u);
  static int frames;
  frames = 0;
  LavVideoDecoder* decoder = LavVideoDecoder::create(
      LavVideoDecoder::Coding::H264, [](const MpegFrame&, void*) { ++frames; }, nullptr);
  if (!decoder) GTEST_SKIP() << "this build decodes no H.264";
  const uint8_t end[] = {0, 0, 1, 0x0A};
  for (int i = 0; i < 3; ++i) {
    decoder->feed(pictures[static_cast<size_t>(i)].data(), pictures[static_cast<size_t>(i)].size(), kNoTimestamp);
    decoder->feed(end, sizeof end, kNoTimestamp);
    decoder->finish();
    EXPECT_EQ(frames, i + 1) << "start picture " << i;
  }
  delete decoder;
}

}  // namespace
