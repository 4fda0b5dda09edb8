// Sound: each coding is found from its frame headers and decoded to 48 kHz stereo with its time
// stamps; the live path counts what the null sink plays, follows volume, mute and pause, and bad input
// only counts as damaged.
#include "devices/decoder/audio_live.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio_tone.h"
#include "devices/decoder/audio_decoder.h"
#include "devices/decoder/av_control.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/decoder/video_still.h"
#include "devices/demux/demux.h"
#include "runtime/pool.h"
#include "support/process_environment.h"
#include "ts_build.h"

namespace {

constexpr int kAudioPid = 0x210;
constexpr int64_t kStart = 900000;

template <class F>
bool eventually(F condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

struct CodingCase {
  AVCodecID id;
  AudioCodec codec;
  int streamId;
};
const CodingCase kCodings[] = {{AV_CODEC_ID_MP2, AudioCodec::Mpeg, 0xC0},
                               {AV_CODEC_ID_AC3, AudioCodec::Ac3, 0xBD},
                               {AV_CODEC_ID_EAC3, AudioCodec::Eac3, 0xBD},
                               {AV_CODEC_ID_AAC, AudioCodec::Aac, 0xC0},
                               {AV_CODEC_ID_AAC_LATM, AudioCodec::Latm, 0xC0}};

struct Collected {
  int blocks = 0, frames = 0;
  std::vector<int64_t> pts;
  int peak = 0;
};

void collect(const AudioBlock& b, void* context) {
  auto* c = static_cast<Collected*>(context);
  ++c->blocks;
  c->frames += b.frames;
  c->pts.push_back(b.pts);
  for (int i = 0; i < b.frames * 2; ++i) c->peak = std::max(c->peak, std::abs(static_cast<int>(b.samples[i])));
}

TEST(AudioDecoding, EachCodingIsFoundAndDecodedWithItsTimeStamps) {
  for (const CodingCase& k : kCodings) {
    SCOPED_TRACE(audio_codecName(k.codec));
    int perFrame = 0;
    auto frames = encodeTone(k.id, 12, &perFrame);
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(audio_codecOf(frames[0].data(), frames[0].size()), k.codec);
    Collected got;
    AudioDecoder* d = AudioDecoder::create(k.codec, collect, &got);
    ASSERT_NE(d, nullptr);
    // Two frames per payload, one of them cut across the payloads, a time stamp on every other payload.
    std::vector<uint8_t> all;
    for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
    size_t half = all.size() / 2 + 3;
    d->feed(all.data(), half, kStart);
    d->feed(all.data() + half, all.size() - half, kNoTimestamp);
    EXPECT_GE(d->decoded(), 11);
    EXPECT_EQ(d->errors(), 0);
    ASSERT_GE(got.blocks, 10);
    EXPECT_EQ(got.pts[0], kStart);
    // Blocks without a stamp of their own run on from the last one by their length.
    int64_t step = static_cast<int64_t>(perFrame) * 90000 / 48000;
    EXPECT_NEAR(static_cast<double>(got.pts[2] - got.pts[1]), static_cast<double>(step), 1.0);
    EXPECT_GT(got.peak, 8000);  // the tone, not silence
    delete d;
  }
  uint8_t noise[64] = {1, 2, 3};
  EXPECT_EQ(audio_codecOf(noise, sizeof noise), AudioCodec::Unknown);
}

TEST(AudioDecoding, DamagedFramesAreRefusedNotFatal) {
  int perFrame = 0;
  auto frames = encodeTone(AV_CODEC_ID_AC3, 4, &perFrame);
  ASSERT_EQ(frames.size(), 4u);
  Collected got;
  AudioDecoder* d = AudioDecoder::create(AudioCodec::Ac3, collect, &got);
  ASSERT_NE(d, nullptr);
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i == 1)
      for (size_t j = 8; j < frames[i].size(); ++j) frames[i][j] = static_cast<uint8_t>(j * 37);
    d->feed(frames[i].data(), i == 3 ? frames[i].size() / 2 : frames[i].size(), kNoTimestamp);
  }
  EXPECT_GE(d->decoded(), 2);
  delete d;
}

class AudioLive : public testing::Test {
 protected:
  void SetUp() override {
    setenv("ORB_AUDIO", "null", 1);
    av_reset();
    poolInUse_ = pool_stats(POOL_IFRAME).bytesInUse;
    ASSERT_EQ(video_startDecoder(), 0);
    handle_ = audio_open(0);
  }
  void TearDown() override {
    av_reset();
    video_stopDecoder();
    EXPECT_EQ(pool_stats(POOL_IFRAME).bytesInUse, poolInUse_);
  }
  void start() {
    audio_setSource(handle_, 0);
    audio_setPid(handle_, kAudioPid);
    audio_start(handle_, 0, 48000);
  }
  // The frames, two to a PES, each PES with its time stamp; returns how many must come out (the
  // decoder's parser may keep the last frame until the next one starts).
  int send(const std::vector<std::vector<uint8_t>>& frames, int perFrame, int streamId) {
    int64_t pts = kStart;
    int64_t step = static_cast<int64_t>(perFrame) * 90000 / 48000;
    for (size_t i = 0; i < frames.size(); i += 2) {
      Bytes payload = frames[i];
      if (i + 1 < frames.size()) payload.insert(payload.end(), frames[i + 1].begin(), frames[i + 1].end());
      for (const Bytes& p : packetize(kAudioPid, pesPacket(streamId, payload, pts), cc_))
        demux_processPacket(0, p.data());
      pts += 2 * step;
    }
    return static_cast<int>(frames.size()) - 1;
  }
  // At least n blocks decoded and each of them played or dropped.
  static bool allCounted(int n) {
    AudioLiveStats s = audio_liveStats();
    return s.decoded >= n && s.played + s.dropped == s.decoded;
  }

  int64_t poolInUse_ = 0;
  uint32_t handle_ = 0;
  int cc_ = 0;
};

TEST_F(AudioLive, TheNullSinkCountsEveryBlockOfTheChosenTrack) {
  int perFrame = 0;
  auto frames = encodeTone(AV_CODEC_ID_MP2, 10, &perFrame);
  start();
  int n = send(frames, perFrame, 0xC0);
  // The last frame waits in the PES assembler until the next PES starts: an empty one ends it.
  for (const Bytes& p : packetize(kAudioPid, pesPacket(0xC0, {}, -1), cc_)) demux_processPacket(0, p.data());
  ASSERT_TRUE(eventually([&] { return allCounted(n); }));
  AudioLiveStats s = audio_liveStats();
  EXPECT_TRUE(s.started);
  EXPECT_FALSE(s.card);
  EXPECT_STREQ(s.codec, "mp2");
  EXPECT_GE(s.decoded, n);
  EXPECT_EQ(s.played + s.dropped, s.decoded);
  EXPECT_GE(s.played, 1);  // the first block anchors the clock, so it is never late
  EXPECT_EQ(s.damaged, 0);
  EXPECT_GT(s.peak, 8000);
  audio_stop(handle_);
  EXPECT_FALSE(audio_liveStats().started);
}

TEST_F(AudioLive, VolumeMuteAndPauseActOnWhatIsPlayed) {
  int perFrame = 0;
  auto frames = encodeTone(AV_CODEC_ID_AC3, 6, &perFrame);
  struct Case {
    int level;
    bool mute, pause;
    int minPeak, maxPeak;
  } cases[] = {{0x40, false, false, 12000, 20000},
               {0x20, false, false, 6000, 10000},
               {0x40, true, false, 0, 0},
               {0x40, false, true, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " mute " << k.mute << " pause " << k.pause);
    audio_setVolume(handle_, k.level);
    audio_setMute(handle_, k.mute);
    start();
    if (k.pause) audio_pause();
    int n = send(frames, perFrame, 0xBD);
    for (const Bytes& p : packetize(kAudioPid, pesPacket(0xBD, {}, -1), cc_)) demux_processPacket(0, p.data());
    ASSERT_TRUE(eventually([&] { return audio_liveStats().decoded >= n; }));
    // Give the last block its turn: played or dropped, or held back by the pause.
    if (!k.pause) {
      ASSERT_TRUE(eventually([&] { return allCounted(n); }));
    }
    AudioLiveStats s = audio_liveStats();
    if (k.pause) {
      EXPECT_EQ(s.played, 0);
    }
    EXPECT_GE(s.peak, k.minPeak);
    EXPECT_LE(s.peak, k.maxPeak);
    audio_stop(handle_);
    audio_resume();
  }
}

TEST_F(AudioLive, UnknownOrDamagedAudioNeverStopsTheTask) {
  start();
  Bytes noise(900);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  for (int i = 0; i < 3; ++i)
    for (const Bytes& p : packetize(kAudioPid, pesPacket(0xC0, noise, kStart + i * 2160), cc_))
      demux_processPacket(0, p.data());
  // A header that names AC-3 followed by garbage.
  Bytes fake{0x0B, 0x77, 0x12, 0x34, 0x14, 0x40};
  fake.insert(fake.end(), noise.begin(), noise.end());
  for (int i = 0; i < 3; ++i)
    for (const Bytes& p : packetize(kAudioPid, pesPacket(0xBD, fake, kStart + i * 2160), cc_))
      demux_processPacket(0, p.data());
  // Then a good track: the task still plays it.
  int perFrame = 0;
  auto frames = encodeTone(AV_CODEC_ID_MP2, 4, &perFrame);
  audio_stop(handle_);
  start();
  int n = send(frames, perFrame, 0xC0);
  for (const Bytes& p : packetize(kAudioPid, pesPacket(0xC0, {}, -1), cc_)) demux_processPacket(0, p.data());
  EXPECT_TRUE(eventually([&] { return allCounted(n); }));
}

}  // namespace
