/*
 * Plays one live audio PID on a single task. The demultiplexer's tap copies the PID's packets into
 * a ring, along with the PCR-carrying packets of the PCR PID. audioTask takes them in order,
 * feeding PCRs to the clock and packets to the PES assembler, whose onPes makes the decoder from
 * the first payload it recognises. The decoder's onBlock waits for each block's time, scales it
 * and queues it to the card. Control calls change settings and bump an epoch; the task sees this,
 * rebuilds its state in beginStream and skips packets queued before the start.
 */
#include "devices/decoder/audio_live.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "devices/decoder/audio_decoder.h"
#include "devices/decoder/av_clock.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/decoder/video_live.h"
#include "devices/demux/demux.h"
#include "devices/demux/demux_tap.h"
#include "host/audio_out.h"
#include "runtime/pool.h"
#include "runtime/process.h"

namespace {

constexpr uint32_t kRingPackets = 2048;  // 385 KB: seconds of sound with the PCR packets
constexpr int32_t kRingBytes = static_cast<int32_t>(kRingPackets * 188);
// With the card open, blocks are timed against now + 80 ms, so each is queued that much before it
// falls due.
constexpr int64_t kCardLeadUs = 80000;  // blocks go to the card this early, so it never runs dry

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Audio {
  std::mutex control;
  // epoch counts starts, stops and shutdowns; seenEpoch is the one the task has taken up, and any
  // mismatch makes it rebuild the stream state.
  std::atomic<int> epoch{0};
  std::atomic<bool> active{false}, paused{false}, muted{false};
  std::atomic<int> pid{-1}, pcrPid{0}, source{-1}, level{kAudioLevelMax};
  uint8_t* ring = nullptr;
  // Only the tap writes head and only the task writes tail. Both count packets without bound and
  // are taken modulo kRingPackets, so head - tail in unsigned arithmetic stays the number queued
  // across wrap-around. startHead is head at the last start or stop.
  std::atomic<uint32_t> head{0}, tail{0}, startHead{0};
  std::atomic<bool> running{false};
  // The mutex the task unlocks as its last step, which audio_liveShutdown waits on before freeing
  // the memory.
  int ended = -1;
  // The task's own.
  PesAssembler* pes = nullptr;
  AudioDecoder* decoder = nullptr;
  AudioCodec tried = AudioCodec::Unknown;  // a coding no decoder could be made for, said once
  AvClock clock;
  int seenEpoch = -1;
  bool card = false;
  // Statistics, written by the task.
  std::atomic<int> codec{static_cast<int>(AudioCodec::Unknown)};
  std::atomic<bool> onCard{false}, onMainClock{false};
  std::atomic<int64_t> decoded{0}, played{0}, dropped{0}, damaged{0}, lastPts{-1}, lastHeardUs{0}, peak{0}, late90k{0};
  int64_t damagedBase = 0;  // the assembler's count at the start
};

Audio g;

// Also true once running is cleared, so a block waiting for its time gives up on shutdown.
bool epochChanged() { return g.epoch.load() != g.seenEpoch || !g.running.load(); }

// Scales the block by the volume and notes its loudest sample.
void applyLevel(int16_t* s, int n) {
  int level = g.muted.load() ? 0 : std::clamp(g.level.load(), 0, kAudioLevelMax);
  int peak = 0;
  for (int i = 0; i < n; ++i) {
    // Level 0x20 of 0x40 turns 1000 into 500; muting gives level 0, so the block becomes silence
    // and its peak is 0.
    s[i] = static_cast<int16_t>(s[i] * level / kAudioLevelMax);
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  }
  // Only the task writes peak, so a plain load and store keep the maximum; clearStats resets it.
  if (peak > g.peak.load()) g.peak.store(peak);
}

void onBlock(const AudioBlock& b, void*) {
  if (epochChanged()) return;
  // The block's length in 90 kHz ticks: 1152 frames at 48 kHz give 2160.
  int period = static_cast<int>(static_cast<int64_t>(b.frames) * 90000 / kAudioOutRate);
  int64_t lead = g.card ? kCardLeadUs : 0;
  int64_t pts = g.clock.resolve(b.pts >= 0 ? b.pts : kNoTimestamp, period, nowUs());
  for (bool waited = false;; waited = true) {
    int64_t waitUs = 0;
    FrameDue due = g.clock.frame(pts, period, nowUs() + lead, &waitUs);
    // A block that is found late only after waiting is played rather than dropped, since the
    // waiting itself made it late.
    if (due == FrameDue::Drop && waited) due = FrameDue::Show;
    if (due == FrameDue::Drop) {
      g.dropped.fetch_add(1);
      return;
    }
    if (due == FrameDue::Show) break;
    // Sleeps at most 10 ms at a time, so a stop or restart is noticed soon.
    process_sleep(static_cast<int>(std::clamp<int64_t>(waitUs / 1000, 1, 10)));
    if (epochChanged()) return;
  }
  int64_t now = nowUs();
  // A paused stream is still timed and decoded, but it is neither played nor counted.
  if (g.paused.load()) return;
  int16_t* samples = b.samples;
  applyLevel(samples, b.frames * kAudioOutChannels);
  int64_t heard = now;
  if (g.card) {
    // The block is heard only after what the card already holds, so that queued time is added
    // before the block joins it.
    heard += audioOut_queuedUs();
    audioOut_queue(samples, b.frames);
  }
  g.lastHeardUs.store(heard);
  g.late90k.store(g.clock.lateness90k(pts, heard));
  g.onMainClock.store(g.clock.onShared());
  g.lastPts.store(pts);
  g.played.fetch_add(1);
}

void onPes(const PesPacket& pes, void*) {
  // Stream ids 0xC0 to 0xDF are MPEG audio; 0xBD is private stream 1, which carries the other
  // codings.
  bool audioId = (pes.streamId & 0xE0) == 0xC0 || pes.streamId == 0xBD;
  if (!audioId) return;
  if (!g.decoder) {
    AudioCodec codec = audio_codecOf(pes.payload, pes.size);
    // tried stops a coding whose decoder failed from being retried, with its error printed again,
    // on every packet.
    if (codec == AudioCodec::Unknown || codec == g.tried) return;
    g.codec.store(static_cast<int>(codec));
    g.decoder = AudioDecoder::create(codec, onBlock, nullptr);
    if (!g.decoder) {
      g.tried = codec;
      return;
    }
  }
  g.decoder->feed(pes.payload, pes.size, g.clock.stamp(pes.pts, pes.mark, nowUs()));
  g.decoded.store(g.decoder->decoded());
}

// The statistics of a new start; the task clears them again when it takes the start up, so that a
// count of the stream before cannot land after the clearing.
void clearStats() {
  g.decoded.store(0), g.played.store(0), g.dropped.store(0), g.damaged.store(0), g.lastPts.store(-1);
  g.lastHeardUs.store(0), g.peak.store(0), g.late90k.store(0), g.onMainClock.store(false);
  g.codec.store(static_cast<int>(AudioCodec::Unknown));
}

void beginStream() {
  // seenEpoch is taken first, so a start made during this reset bumps the epoch again and is taken
  // up on the next pass.
  g.seenEpoch = g.epoch.load();
  clearStats();
  delete g.decoder;
  g.decoder = nullptr;
  g.tried = AudioCodec::Unknown;
  g.pes->reset();
  // damagedBase keeps the assembler's count from earlier streams out of the new damaged total.
  g.damagedBase = g.pes->damaged();
  // The sound follows the main picture's clock while that presents the same stream.
  int pcrPid = g.pcrPid.load() > 0 ? g.pcrPid.load() : g.pid.load();
  g.clock.follow(&presentationClock(0), av_streamKey(g.source.load(), pcrPid), false);
  if (g.card) audioOut_flush();
  uint32_t from = g.startHead.load(), tail = g.tail.load();
  // The signed difference survives wrap-around. When startHead is ahead of tail, packets queued
  // before the start are skipped; when the task is already past it, tail stays where it is.
  if (static_cast<int32_t>(from - tail) > 0) g.tail.store(from);
}

void takePacket(const uint8_t* p) {
  int pid = ((p[1] & 0x1F) << 8) | p[2];
  int pcrPid = g.pcrPid.load();
  // PCRs come from the PCR PID, or from the audio PID when none was given.
  if (pid == (pcrPid > 0 ? pcrPid : g.pid.load())) {
    bool discontinuity = false;
    int64_t pcr = ts_pcr90k(p, &discontinuity);
    if (pcr != kNoTimestamp) g.clock.onPcr(pcr, discontinuity, nowUs());
  }
  if (pid == g.pid.load()) {
    g.pes->push(p, g.clock.segment());
    int64_t errors = g.decoder ? g.decoder->errors() : 0;
    // damaged adds the assembler's count since this start to the frames the decoder refused.
    g.damaged.store(g.pes->damaged() - g.damagedBase + errors);
  }
}

void audioTask(void*) {
  g.card = audioOut_open();
  g.onCard.store(g.card);
  while (g.running.load()) {
    if (g.epoch.load() != g.seenEpoch) beginStream();
    uint32_t tail = g.tail.load(), head = g.head.load(std::memory_order_acquire);
    if (!g.active.load() || tail == head) {
      process_sleep(2);
      continue;
    }
    takePacket(g.ring + static_cast<size_t>(tail % kRingPackets) * 188);
    // tail advances only if no start or stop came in during the packet; otherwise beginStream sets
    // it on the next pass.
    if (g.epoch.load() == g.seenEpoch) g.tail.store(tail + 1, std::memory_order_release);
  }
  delete g.decoder;
  g.decoder = nullptr;
  if (g.card) audioOut_close();
  g.card = false;
  // ended is read before the unlock, because audio_liveShutdown destroys it and resets g.ended as
  // soon as it gets the lock.
  int ended = g.ended;
  process_exit();
  process_mutex_unlock(ended);
}

void tap(int tuner, const uint8_t* p, void*) {
  if (!g.active.load(std::memory_order_relaxed) || g.source.load() != tuner) return;
  int pid = ((p[1] & 0x1F) << 8) | p[2];
  // Of the PCR PID (the picture's, mostly) only the packets that carry a PCR.
  bool carriesPcr = (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x10);
  // Every packet of the audio PID is kept; of the PCR PID, only those with an adaptation field, a
  // nonzero adaptation length and the PCR flag set.
  if (pid != g.pid.load() && !(pid == g.pcrPid.load() && carriesPcr)) return;
  uint32_t head = g.head.load();
  // tail is loaded with acquire, so a slot is reused only after the task has finished reading it.
  if (head - g.tail.load(std::memory_order_acquire) >= kRingPackets) return;  // the PES counter sees the gap
  std::memcpy(g.ring + static_cast<size_t>(head % kRingPackets) * 188, p, 188);
  // The release store publishes the copied bytes before the task can see the new head.
  g.head.store(head + 1, std::memory_order_release);
}

void freeAll() {
  delete g.pes;
  g.pes = nullptr;
  if (g.ring) pool_free(POOL_IFRAME, g.ring, kRingBytes);
  g.ring = nullptr;
  if (g.ended >= 0) process_mutex_destroy(g.ended);
  g.ended = -1;
}

// The task and its memory, made on the first start (control mutex held).
bool prepare() {
  // After the first start the task, ring and taps stay in place, so later starts only change
  // settings.
  if (g.running.load()) return true;
  g.ring = static_cast<uint8_t*>(pool_alloc(POOL_IFRAME, kRingBytes));
  g.pes = new (std::nothrow) PesAssembler(onPes, nullptr);
  g.ended = process_mutex_create();
  if (g.ended >= 0) process_mutex_drain(g.ended);
  g.head.store(0), g.tail.store(0), g.startHead.store(0);
  g.seenEpoch = -1;
  // running is set before the task is created, so its loop does not end at once; on any failure it
  // is cleared and everything is freed.
  g.running.store(true);
  if (!g.ring || !g.pes || g.ended < 0 || process_create(audioTask, nullptr, 0, 16384, "audio_live") < 0) {
    std::printf("memory allocation failed\n");
    g.running.store(false);
    freeAll();
    return false;
  }
  // The tap is installed on every source; tap itself filters by g.source.
  for (int t = 0; t < kDemuxTapSources; ++t) demux_setTapAt(t, kDemuxAudioTapSlot, tap, nullptr);
  return true;
}

}  // namespace

int audio_liveStart(int source, int pid, int pcrPid) {
  if (source < 0 || source >= kDemuxTapSources || pid <= 0 || pid >= 0x1FFF) return -1;
  std::lock_guard guard(g.control);
  if (!prepare()) return -1;
  // The tap stops filling while pid and source change, so no packet of the old PID is queued for
  // the new stream. startHead then marks where the new stream begins, and the epoch bump after it
  // makes the task skip to there.
  g.active.store(false);
  g.pid.store(pid);
  // An out-of-range PCR PID becomes 0, meaning the audio PID carries the PCR.
  g.pcrPid.store(pcrPid > 0 && pcrPid < 0x1FFF ? pcrPid : 0);
  g.source.store(source);
  clearStats();
  g.startHead.store(g.head.load());
  g.epoch.fetch_add(1);
  g.active.store(true);
  return 0;
}

void audio_liveStop() {
  std::lock_guard guard(g.control);
  g.active.store(false);
  // Marks the end of the queue, so a later start does not play packets from before this stop.
  g.startHead.store(g.head.load());
  g.epoch.fetch_add(1);
}

void audio_livePause(bool paused) { g.paused.store(paused); }
void audio_liveSetLevel(int level) { g.level.store(std::clamp(level, 0, kAudioLevelMax)); }
void audio_liveSetMute(bool on) { g.muted.store(on); }

AudioLiveStats audio_liveStats() {
  AudioLiveStats s;
  s.started = g.active.load();
  s.paused = g.paused.load();
  s.card = g.onCard.load();
  s.pid = g.pid.load();
  s.source = g.source.load();
  s.codec = audio_codecName(static_cast<AudioCodec>(g.codec.load()));
  s.level = g.level.load();
  s.muted = g.muted.load();
  s.decoded = g.decoded.load();
  s.played = g.played.load();
  s.dropped = g.dropped.load();
  s.damaged = g.damaged.load();
  s.lastPts = g.lastPts.load();
  s.lastHeardUs = g.lastHeardUs.load();
  s.peak = g.peak.load();
  s.late90k = g.late90k.load();
  s.onMainClock = g.onMainClock.load();
  return s;
}

bool audio_liveOffsetMs(int64_t* ms) {
  AudioLiveStats a = audio_liveStats();
  VideoLiveStats v = video_liveStats(0);
  if (!a.started || !v.started || a.lastPts < 0 || v.lastPts < 0 || v.source != a.source || !a.onMainClock)
    return false;
  // Both sides on one clock: how much later the sound is heard than its time, less the picture's.
  *ms = (a.late90k - v.late90k) / 90;
  return true;
}

void audio_liveReset() {
  audio_liveStop();
  g.paused.store(false);
  g.muted.store(false);
  g.level.store(kAudioLevelMax);
}

void audio_liveShutdown() {
  // The taps are removed before taking the lock, so the reader task stops writing into the ring.
  for (int t = 0; t < kDemuxTapSources; ++t) demux_setTapAt(t, kDemuxAudioTapSlot, nullptr, nullptr);
  std::lock_guard guard(g.control);
  g.active.store(false);
  g.paused.store(false);
  g.epoch.fetch_add(1);
  // With no task running there is nothing to wait for or free.
  if (!g.running.exchange(false)) return;
  // Blocks until the task unlocks ended after leaving its loop, so the ring and assembler are not
  // freed while it still uses them.
  process_mutex_lock(g.ended);
  freeAll();
}
