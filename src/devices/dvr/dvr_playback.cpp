#include "devices/dvr/dvr_playback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/decoder/av_control.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/decoder/presentation_clock.h"
#include "devices/demux/demux_tap.h"
#include "devices/dvr/dvr.h"
#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_index.h"
#include "devices/dvr/dvr_psi.h"
#include "devices/dvr/dvr_recorder.h"
#include "devices/dvr/dvr_time_place.h"
#include "devices/storage/storage.h"

namespace {

constexpr int kChunkPackets = 64;        // read at a time in normal play
constexpr uint32_t kKeyPackets = 4096;   // at most this much of a start picture in trick play
constexpr int kTrickTickMs = 100;        // trick play lands on a start picture this often
constexpr int kIdleMs = 50;              // a held or caught-up playback looks again this often
constexpr int64_t kGrowingUs = 2000000;  // a file that grew this recently is still being written
constexpr int64_t kLeap90k = 2 * 90000;  // a larger step of the clock reference, or one back, is a jump
constexpr int64_t kClockMask = (int64_t{1} << 33) - 1;
constexpr int32_t kSeekStep = 1 << 30;  // the file layer seeks by signed 32-bit offsets
constexpr int64_t kTimeStepMs = 1000;   // a step without index entries
constexpr int kKeyWait = 4096;          // video packets held back at most while a start picture is awaited

int64_t nowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// An open media file and the packet its handle stands at.
struct FileAt {
  int32_t file = -1;
  uint32_t packet = 0;
};

struct Playback {
  std::mutex lock;
  std::condition_variable wake;
  std::thread task;
  bool open = false;
  // Under the lock.
  bool quit = false;
  int speed = 0;
  bool ended = false;
  bool showKey = false;                   // held after a move: show the start picture landed on
  uint32_t packet = 0;                    // the next packet to play
  int64_t positionMs = 0;                 // where playback stands
  int32_t entry = 0;                      // the index entry it stands in
  std::atomic<uint32_t> generation{0};    // changes at every move
  std::atomic<uint32_t> speedChanges{0};  // and this at every change of speed
  std::vector<DvrIndexEntry> entries;
  int64_t indexLoadedUs = -1;
  uint32_t totalSeconds = 0;
  int videoPid = -1, audioPid = -1, pcrPid = -1;
  int teletextPid = -1, subtitlePid = -1;
  uint8_t videoType = 0;
  // Set at open.
  int32_t h = -1;
  std::string media, index;
  bool alternativeAudio = false, written = false;
  DvrPlaybackNotifier notifier = nullptr;
  // The task's own.
  FileAt at;  // the media file
  SectionCollector pat, pmt;
  int pmtPid = -1;
  int64_t firstPcr = -1;
  // Normal play hands the decoders video from a start picture on: after a start or any change, the
  // video before the next one (which they could not decode) is held back, up to kKeyWait packets.
  bool keyed = false;
  int keyWait = 0;
  bool anchored = false;
  int64_t anchorPcr = 0, anchorUs = 0, lastPcr = -1;
  uint8_t counter[3] = {};  // continuity of the video, audio and clock pipes as the decoders see them
  int64_t lastSize = -1, grewUs = 0, totalCheckedUs = -1, measuredSize = -1;
};

Playback g_playbacks[kDvrSlots];

bool valid(int32_t h) { return h >= 0 && h < kDvrSlots; }

// The decoders' clock takes the stream afresh after a move: what plays next is shown at once.
void clockBreak() {
  PresentationClock& c = presentationClock(0);
  if (c.key() == av_streamKey(kDemuxDvrSource, kDvrPcrPipe)) c.restart(c.key());
}

bool seekPacket(FileAt& f, uint32_t packet) {
  if (f.packet == packet) return true;
  if (storage_seek(f.file, 0, 0) < 0) return false;
  for (int64_t left = int64_t{packet} * kTsPacket; left > 0; left -= kSeekStep)
    if (storage_seek(f.file, std::min<int64_t>(left, kSeekStep), 1) < 0) return false;
  f.packet = packet;
  return true;
}

// Whole packets read from `packet` on; 0 at the end of what is written.
int readPackets(FileAt& f, uint32_t packet, uint8_t* buf, int count) {
  if (!seekPacket(f, packet)) return 0;
  int32_t n = storage_read(f.file, buf, count * kTsPacket);
  if (n <= 0) return 0;
  int whole = n / kTsPacket;
  if (n % kTsPacket) storage_seek(f.file, -(n % kTsPacket), 1);  // a packet still being written
  f.packet += static_cast<uint32_t>(whole);
  return whole;
}

int readPackets(Playback& b, uint32_t packet, uint8_t* buf, int count) { return readPackets(b.at, packet, buf, count); }

int64_t fileSize(const Playback& b) { return storage_fileSize(b.media.c_str()); }

bool anyRecorder() {
  for (int32_t i = 0; i < kDvrSlots; ++i)
    if (dvr_recorderActive(i)) return true;
  return false;
}

// Whether the file is still being written: it grew within the last two seconds, or it is written by a
// recorder (which may not have written anything yet) while one runs.
bool growing(Playback& b) {
  int64_t size = fileSize(b), now = nowUs();
  if (size != b.lastSize) b.lastSize = size, b.grewUs = now;
  return now - b.grewUs < kGrowingUs || (b.written && anyRecorder());
}

std::vector<DvrIndexEntry> readIndex(const std::string& path) {
  std::vector<DvrIndexEntry> out;
  if (path.empty()) return out;
  int32_t h = storage_open(path.c_str(), kStorageRead);
  if (h < 0) return out;
  std::vector<uint8_t> data(kDvrIndexBytes);
  int32_t n = storage_read(h, data.data(), static_cast<int32_t>(data.size()));
  storage_close(h);
  if (n > 0) out = dvrIndexParse(data.data(), static_cast<size_t>(n));
  return out;
}

// The index as written so far (lock held); read again at most once a second.
void loadIndex(Playback& b, bool force) {
  int64_t now = nowUs();
  if (!force && b.indexLoadedUs >= 0 && now - b.indexLoadedUs < 1000000) return;
  b.entries = readIndex(b.index);
  b.indexLoadedUs = now;
}

// The entry in use at or before `ms` (lock held); -1 without entries.
int entryAt(const Playback& b, int64_t ms) {
  if (b.entries.empty()) return -1;
  int found = 0;
  for (size_t i = 0; i < b.entries.size() && int64_t{b.entries[i].seconds} * 1000 <= ms; ++i)
    found = static_cast<int>(i);
  return found;
}

// The entry a packet lies in; without index entries, the second playback stands in.
int entryOfPacket(const Playback& b, uint32_t packet) {
  if (b.entries.empty()) return static_cast<int>(b.positionMs / 1000);
  int found = 0;
  for (size_t i = 0; i < b.entries.size() && b.entries[i].firstPacket <= packet; ++i) found = static_cast<int>(i);
  return found;
}

// Moves to a packet at a time (lock held): held moves show the start picture landed on.
void moveToPlace(Playback& b, uint32_t packet, int64_t ms, int entry) {
  b.packet = packet;
  b.positionMs = ms;
  b.entry = entry;
  b.ended = false;
  b.showKey = b.speed == 0;
  b.generation.fetch_add(1);
  b.wake.notify_all();
}

// Moves to entry i (lock held).
void moveTo(Playback& b, int i) {
  const DvrIndexEntry& e = b.entries[static_cast<size_t>(i)];
  moveToPlace(b, e.firstPacket, int64_t{e.seconds} * 1000, i);
}

// --- Positions by time, for recordings without index entries ---

int readFileAt(void* file, uint32_t packet, uint8_t* buf, int count) {
  return readPackets(*static_cast<FileAt*>(file), packet, buf, count);
}

DvrTimeSearch searchOf(const Playback& b) { return {b.pcrPid, b.videoPid, b.videoType}; }

uint32_t packetsOf(const std::string& media) {
  int64_t size = storage_fileSize(media.c_str());
  return size > 0 ? static_cast<uint32_t>(size / kTsPacket) : 0;
}

// The place of a time, found on a handle of its own with the lock let go (a control call).
bool placeFor(Playback& b, std::unique_lock<std::mutex>& lk, int64_t ms, DvrTimePlace* out) {
  const DvrTimeSearch q = searchOf(b);
  const std::string media = b.media;
  lk.unlock();
  bool found = false;
  if (FileAt f{storage_open(media.c_str(), kStorageRead), 0}; f.file >= 0) {
    found = dvr_placeAtTime(readFileAt, &f, packetsOf(media), q, std::max<int64_t>(ms, 0), out);
    storage_close(f.file);
  }
  lk.lock();
  return found && b.open;
}

// The PIDs of the file from its PAT and PMT (task; lock taken when they change).
void learn(Playback& b, const uint8_t* p) {
  int pid = ts_pid(p);
  if (pid == 0) {
    for (const auto& s : b.pat.feed(p)) {
      uint16_t transport = 0;
      std::vector<std::pair<uint16_t, uint16_t>> programs;
      if (psi_parsePat(s, &transport, &programs) && !programs.empty()) b.pmtPid = programs.front().second;
    }
  } else if (pid == b.pmtPid) {
    for (const auto& s : b.pmt.feed(p)) {
      uint16_t service = 0, pcr = 0;
      std::vector<PmtStream> streams;
      if (!psi_parsePmt(s, &service, &pcr, &streams)) continue;
      int video = -1, audio = -1, second = -1, teletext = -1, subtitles = -1;
      uint8_t type = 0;
      for (const PmtStream& e : streams) {
        if (video < 0 && psi_isVideo(e.type)) video = e.pid, type = e.type;
        if (teletext < 0 && e.teletext) teletext = e.pid;
        if (subtitles < 0 && e.subtitles) subtitles = e.pid;
        if (psi_isAudio(e) && audio < 0)
          audio = e.pid;
        else if (psi_isAudio(e) && second < 0)
          second = e.pid;
      }
      if (b.alternativeAudio && second >= 0) audio = second;
      std::lock_guard guard(b.lock);
      b.videoPid = video, b.audioPid = audio, b.videoType = type;
      b.teletextPid = teletext, b.subtitlePid = subtitles;
      b.pcrPid = pcr == 0x1FFF ? -1 : pcr;
    }
  }
}

void send(Playback& b, uint8_t* p, int pipe, int slot) {
  p[1] = static_cast<uint8_t>((p[1] & 0xE0) | (pipe >> 8));
  p[2] = static_cast<uint8_t>(pipe);
  if (p[3] & 0x10) p[3] = static_cast<uint8_t>((p[3] & 0xF0) | (b.counter[slot]++ & 0x0F));
  demux_tapPacket(kDemuxDvrSource, p);
}

// The clock reference on the clock pipe, in a packet of its own.
void sendPcr(Playback& b, int64_t pcr) {
  uint8_t p[kTsPacket];
  std::memset(p, 0xFF, sizeof p);
  p[0] = 0x47, p[3] = 0x20, p[4] = 183, p[5] = 0x10;
  p[6] = static_cast<uint8_t>(pcr >> 25), p[7] = static_cast<uint8_t>(pcr >> 17);
  p[8] = static_cast<uint8_t>(pcr >> 9), p[9] = static_cast<uint8_t>(pcr >> 1);
  p[10] = static_cast<uint8_t>(((pcr & 1) << 7) | 0x7E), p[11] = 0;
  send(b, p, kDvrPcrPipe, 2);
}

// One packet of the file to the decoders when it is the service's video, sound or clock reference;
// with `others`, any other packet to the DVR source's taps as it is (teletext, subtitles, tables).
// Video waits for a start picture unless `keyed` is null.
void forward(Playback& b, const uint8_t* packet, int videoPid, int audioPid, int pcrPid, bool others,
             uint8_t videoType = 0, bool* keyed = nullptr) {
  uint8_t p[kTsPacket];
  std::memcpy(p, packet, kTsPacket);
  int pid = ts_pid(p);
  if (pid == pcrPid) {
    int64_t pcr = ts_pcr90k(p, nullptr);
    if (pcr != kNoTimestamp) sendPcr(b, pcr);
  }
  if (pid == videoPid) {
    if (keyed && !*keyed) {
      *keyed = dvr_startsKeyPicture(p, videoType) || ++b.keyWait > kKeyWait;
      if (!*keyed) return;
    }
    send(b, p, kDvrVideoPipe, 0);
  } else if (pid == audioPid)
    send(b, p, kDvrAudioPipe, 1);
  else if (others && pid >= 0x20 && pid != pcrPid)  // clear of the pipes, which lie among the reserved PIDs
    demux_tapPacket(kDemuxDvrSource, p);
}

// A sequence end after a lone start picture, so the decoder shows it without waiting for another.
void sendSequenceEnd(Playback& b, uint8_t videoType) {
  uint8_t p[kTsPacket];
  std::memset(p, 0xFF, sizeof p);
  const uint8_t mpeg[] = {0, 0, 1, 0xB7}, avc[] = {0, 0, 1, 0x0A}, hevc[] = {0, 0, 1, 0x48, 0x01};
  const uint8_t* end = videoType == 0x1B ? avc : videoType == 0x24 ? hevc : mpeg;
  size_t n = videoType == 0x24 ? sizeof hevc : 4;
  const size_t header = 9, stuffing = kTsPacket - 4 - header - n;  // adaptation field fills the rest
  p[0] = 0x47, p[1] = 0x40, p[3] = 0x30;
  p[4] = static_cast<uint8_t>(stuffing - 1);
  if (stuffing > 1) p[5] = 0;
  uint8_t* pes = p + 4 + stuffing;
  const uint8_t head[] = {0, 0, 1, 0xE0, 0, static_cast<uint8_t>(3 + n), 0x80, 0, 0};
  std::memcpy(pes, head, header);
  std::memcpy(pes + header, end, n);
  send(b, p, kDvrVideoPipe, 0);
}

struct Pids {
  int video, audio, pcr;
  uint8_t videoType;
};
Pids pidsOf(Playback& b) {
  std::lock_guard guard(b.lock);
  return {b.videoPid, b.audioPid, b.pcrPid, b.videoType};
}

// The start picture at `first`: its packets up to the next picture's, then a sequence end.
void feedKey(Playback& b, uint32_t first) {
  std::vector<uint8_t> buf(kChunkPackets * kTsPacket);
  bool inPicture = false;
  for (uint32_t done = 0; done < kKeyPackets;) {
    int n = readPackets(b, first + done, buf.data(), kChunkPackets);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i, ++done) {
      const uint8_t* p = buf.data() + i * kTsPacket;
      if (p[0] != 0x47) continue;
      learn(b, p);
      Pids pids = pidsOf(b);
      if (ts_pid(p) == pids.video && ts_unitStart(p)) {
        if (inPicture) return sendSequenceEnd(b, pids.videoType);
        inPicture = true;
      }
      if (inPicture) forward(b, p, pids.video, -1, pids.pcr, false);
    }
  }
  if (inPicture) sendSequenceEnd(b, pidsOf(b).videoType);
}

// Waits until the clock reference `pcr` falls due at the recorded rate; false when playback moved or
// changed speed meanwhile.
bool pace(Playback& b, int64_t pcr, uint32_t generation, uint32_t changes) {
  if (b.firstPcr < 0) b.firstPcr = pcr;
  int64_t step = (pcr - b.lastPcr) & kClockMask;
  if (!b.anchored || b.lastPcr < 0 || step > kLeap90k) {
    b.anchored = true, b.anchorPcr = pcr, b.anchorUs = nowUs();
  }
  b.lastPcr = pcr;
  int64_t due = b.anchorUs + ((pcr - b.anchorPcr) & kClockMask) * 100 / 9;
  for (int64_t left; (left = due - nowUs()) > 0;) {
    std::unique_lock guard(b.lock);
    if (b.quit || b.generation.load() != generation || b.speedChanges.load() != changes) return false;
    b.wake.wait_for(guard, std::chrono::microseconds(std::min<int64_t>(left, 10000)));
  }
  return true;
}

void notify(Playback& b, DvrPlaybackNews news) {
  if (b.notifier) b.notifier(b.h, news);
}

// Normal play of the next piece of the file (lock held on entry and exit, let go meanwhile).
void playChunk(Playback& b, std::unique_lock<std::mutex>& lk, std::vector<uint8_t>& buf) {
  uint32_t generation = b.generation.load(), changes = b.speedChanges.load(), from = b.packet;
  lk.unlock();
  int n = readPackets(b, from, buf.data(), kChunkPackets);
  if (n <= 0) {
    bool more = growing(b);
    lk.lock();
    if (b.generation.load() != generation) return;
    if (more) {
      b.wake.wait_for(lk, std::chrono::milliseconds(kIdleMs));
      return;
    }
    b.ended = true;
    b.speed = 0;
    lk.unlock();
    notify(b, DvrPlaybackNews::Ended);
    lk.lock();
    return;
  }
  int done = 0;
  for (; done < n; ++done) {
    const uint8_t* p = buf.data() + done * kTsPacket;
    if (b.generation.load() != generation || b.speedChanges.load() != changes) break;
    if (p[0] != 0x47) continue;
    learn(b, p);
    Pids pids = pidsOf(b);
    if (ts_pid(p) == pids.pcr) {
      int64_t pcr = ts_pcr90k(p, nullptr);
      if (pcr != kNoTimestamp && !pace(b, pcr, generation, changes)) break;
    }
    forward(b, p, pids.video, pids.audio, pids.pcr, true, pids.videoType, &b.keyed);
  }
  lk.lock();
  if (b.generation.load() != generation) return;  // moved: what was read counts for nothing
  b.packet = from + static_cast<uint32_t>(done);  // a change of speed goes on from here
  if (b.firstPcr >= 0 && b.lastPcr >= 0) b.positionMs = ((b.lastPcr - b.firstPcr) & kClockMask) / 90;
  loadIndex(b, false);
  b.entry = entryOfPacket(b, b.packet);
}

// Winding went past the start, or past the end: back at the start, or at the live end of a growing
// file, normal play goes on from there (`resume` places it); otherwise the playback has ended (`end`
// sets where). Lock held on entry and exit.
template <class Resume, class End>
void windPastAnEnd(Playback& b, std::unique_lock<std::mutex>& lk, uint32_t generation, bool pastStart, Resume resume,
                   End end) {
  lk.unlock();
  const bool more = b.speed > 0 && growing(b);
  lk.lock();
  if (b.generation.load() != generation) return;
  DvrPlaybackNews news = DvrPlaybackNews::NormalPlay;
  if (pastStart || more) {
    b.speed = 1;
    resume();
  } else {
    b.speed = 0;
    b.ended = true;
    end();
    news = DvrPlaybackNews::Ended;
  }
  lk.unlock();
  notify(b, news);
  lk.lock();
}

// One tick of trick play by time, without index entries (lock held on entry and exit): the start
// picture at the time reached shows; a recording without video only moves on.
void trickTickByTime(Playback& b, std::unique_lock<std::mutex>& lk) {
  uint32_t generation = b.generation.load();
  const int64_t target = b.positionMs + int64_t{b.speed} * kTrickTickMs;
  const int64_t endMs = int64_t{b.totalSeconds} * 1000;
  if (target < 0 || (b.speed > 0 && target > endMs)) {
    return windPastAnEnd(
        b, lk, generation, target < 0,
        [&] {
          if (target < 0)
            moveToPlace(b, 0, 0, 0);
          else
            moveToPlace(b, b.packet, b.positionMs, b.entry);
        },
        [&] {
          b.positionMs = endMs;
          b.entry = static_cast<int32_t>(endMs / 1000);
        });
  }
  const DvrTimeSearch q = searchOf(b);
  const uint32_t packets = packetsOf(b.media), from = b.packet;
  lk.unlock();
  DvrTimePlace place;
  bool found = dvr_placeAtTime(readFileAt, &b.at, packets, q, target, &place);
  lk.lock();
  if (b.generation.load() != generation) return;
  b.positionMs = target;
  b.entry = static_cast<int32_t>(target / 1000);
  if (found && place.packet != from) {
    b.packet = place.packet;
    if (q.videoPid >= 0) {
      lk.unlock();
      clockBreak();
      feedKey(b, place.packet);
      lk.lock();
    }
  }
  if (b.generation.load() == generation) b.wake.wait_for(lk, std::chrono::milliseconds(kTrickTickMs));
}

// One tick of trick play (lock held on entry and exit).
void trickTick(Playback& b, std::unique_lock<std::mutex>& lk) {
  uint32_t generation = b.generation.load();
  loadIndex(b, false);
  if (b.entries.empty()) return trickTickByTime(b, lk);
  int64_t target = b.positionMs + int64_t{b.speed} * kTrickTickMs;
  const DvrIndexEntry& last = b.entries.back();
  if (target < 0 || (b.speed > 0 && target > int64_t{last.seconds} * 1000 + 1000)) {
    const int64_t lastMs = int64_t{last.seconds} * 1000;
    return windPastAnEnd(
        b, lk, generation, target < 0,
        [&] {
          moveTo(b, target < 0 ? 0 : static_cast<int>(b.entries.size()) - 1);
          if (target < 0) b.packet = 0, b.positionMs = 0;
        },
        [&] { b.positionMs = lastMs; });
  }
  b.positionMs = target;
  int i = entryAt(b, target);
  if (i != b.entry || b.packet != b.entries[static_cast<size_t>(i)].firstPacket) {
    b.entry = i;
    uint32_t first = b.packet = b.entries[static_cast<size_t>(i)].firstPacket;
    lk.unlock();
    clockBreak();
    feedKey(b, first);
    lk.lock();
  }
  if (b.generation.load() == generation) b.wake.wait_for(lk, std::chrono::milliseconds(kTrickTickMs));
}

// The clock-reference length of the file as written so far, from its last clock reference.
uint32_t measureTotal(Playback& b) {
  if (b.firstPcr < 0 || b.pcrPid < 0) return 0;
  int64_t size = fileSize(b);
  uint32_t packets = size > 0 ? static_cast<uint32_t>(size / kTsPacket) : 0;
  constexpr uint32_t kTail = 4096;
  uint32_t from = packets > kTail ? packets - kTail : 0;
  std::vector<uint8_t> buf(kTail * kTsPacket);
  int n = readPackets(b, from, buf.data(), static_cast<int>(kTail));
  int64_t last = -1;
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = buf.data() + i * kTsPacket;
    if (p[0] == 0x47 && ts_pid(p) == b.pcrPid)
      if (int64_t pcr = ts_pcr90k(p, nullptr); pcr != kNoTimestamp) last = pcr;
  }
  return last < 0 ? 0 : static_cast<uint32_t>(((last - b.firstPcr) & kClockMask) / 90000);
}

// The start of the file: its tables and first clock reference (task, before playing).
void scanStart(Playback& b) {
  std::vector<uint8_t> buf(kChunkPackets * kTsPacket);
  for (uint32_t at = 0; at < 4096 && b.firstPcr < 0;) {
    int n = readPackets(b, at, buf.data(), kChunkPackets);
    if (n <= 0) break;
    for (int i = 0; i < n && b.firstPcr < 0; ++i) {
      const uint8_t* p = buf.data() + i * kTsPacket;
      if (p[0] != 0x47) continue;
      learn(b, p);
      if (ts_pid(p) == pidsOf(b).pcr) b.firstPcr = ts_pcr90k(p, nullptr) == kNoTimestamp ? -1 : ts_pcr90k(p, nullptr);
    }
    at += static_cast<uint32_t>(n);
  }
}

void run(Playback* pb) {
  Playback& b = *pb;
  std::vector<uint8_t> buf(kChunkPackets * kTsPacket);
  uint32_t seen = ~0u, seenChanges = ~0u;
  std::unique_lock lk(b.lock);
  while (!b.quit) {
    if (b.totalCheckedUs < 0 || nowUs() - b.totalCheckedUs > 1000000) {
      // Once a second: the length of the file as written so far, when it has changed.
      b.totalCheckedUs = nowUs();
      lk.unlock();
      if (b.firstPcr < 0) scanStart(b);
      int64_t size = fileSize(b);
      bool changed = size != b.measuredSize;
      uint32_t total = changed ? measureTotal(b) : 0;
      lk.lock();
      if (changed) b.measuredSize = size, b.totalSeconds = std::max(total, b.totalSeconds);
      continue;
    }
    if (b.generation.load() != seen || b.speedChanges.load() != seenChanges) {
      // Moved, held or sped up: the decoders' clock takes the stream afresh where it goes on.
      seen = b.generation.load();
      seenChanges = b.speedChanges.load();
      b.anchored = false;
      b.keyed = false, b.keyWait = 0;
      lk.unlock();
      clockBreak();
      lk.lock();
      continue;
    }
    if (b.speed == 0 || b.ended) {
      if (b.showKey) {
        b.showKey = false;
        uint32_t first = b.packet;
        lk.unlock();
        feedKey(b, first);
        lk.lock();
        continue;
      }
      b.wake.wait_for(lk, std::chrono::milliseconds(kIdleMs));
    } else if (b.speed == 1) {
      playChunk(b, lk, buf);
    } else {
      trickTick(b, lk);
    }
  }
}

}  // namespace

bool dvr_playbackOpen(int32_t h, const char* mediaPath, const char* indexPath, bool alternativeAudio, bool written,
                      DvrPlaybackNotifier notifier) {
  if (!valid(h) || !mediaPath || !*mediaPath) return false;
  dvr_playbackClose(h);
  int32_t file = storage_open(mediaPath, kStorageRead);
  if (file < 0) return false;
  Playback& b = g_playbacks[h];
  {
    std::lock_guard guard(b.lock);
    b.quit = false, b.speed = 0, b.ended = false, b.showKey = false;
    b.packet = 0, b.positionMs = 0, b.entry = 0;
    b.generation.fetch_add(1);
    b.entries.clear(), b.indexLoadedUs = -1, b.totalSeconds = 0;
    b.videoPid = b.audioPid = b.pcrPid = -1, b.videoType = 0;
    b.teletextPid = b.subtitlePid = -1;
    b.h = h, b.media = mediaPath, b.index = indexPath ? indexPath : "";
    b.alternativeAudio = alternativeAudio, b.written = written, b.notifier = notifier;
    b.at = FileAt{file, 0};
    b.pat.reset(), b.pmt.reset(), b.pmtPid = -1, b.firstPcr = -1;
    b.keyed = false, b.keyWait = 0;
    b.anchored = false, b.lastPcr = -1;
    b.lastSize = storage_fileSize(mediaPath), b.grewUs = 0, b.totalCheckedUs = -1, b.measuredSize = -1;
    b.open = true;
  }
  b.task = std::thread(run, &b);
  return true;
}

void dvr_playbackClose(int32_t h) {
  if (!valid(h)) return;
  Playback& b = g_playbacks[h];
  {
    std::lock_guard guard(b.lock);
    if (!b.open) return;
    b.quit = true;
    b.generation.fetch_add(1);
    b.wake.notify_all();
  }
  b.task.join();
  std::lock_guard guard(b.lock);
  storage_close(b.at.file);
  b.at = FileAt{};
  b.open = false;
}

bool dvr_playbackActive(int32_t h) {
  if (!valid(h)) return false;
  std::lock_guard guard(g_playbacks[h].lock);
  return g_playbacks[h].open;
}

bool dvr_playbackPlayable(int32_t h) {
  if (!valid(h)) return false;
  std::string media;
  bool written;
  {
    std::lock_guard guard(g_playbacks[h].lock);
    if (!g_playbacks[h].open) return false;
    media = g_playbacks[h].media;
    written = g_playbacks[h].written;
  }
  return storage_fileSize(media.c_str()) > 0 || (written && anyRecorder());
}

void dvr_playbackSetSpeed(int32_t h, int speed) {
  if (!valid(h)) return;
  Playback& b = g_playbacks[h];
  std::lock_guard guard(b.lock);
  if (!b.open) return;
  if (speed != 0 && b.ended) {
    b.ended = false;  // played again from the end: from the start
    b.packet = 0, b.positionMs = 0, b.entry = 0;
    b.generation.fetch_add(1);
  }
  if (speed == b.speed) return;
  b.speed = speed;
  b.speedChanges.fetch_add(1);
  b.wake.notify_all();
}

// Without index entries: to the place of a time (lock held on entry and exit).
bool seekByTime(Playback& b, std::unique_lock<std::mutex>& lk, int64_t ms) {
  uint32_t generation = b.generation.load();
  DvrTimePlace place;
  if (!placeFor(b, lk, ms, &place)) return false;
  if (b.generation.load() != generation) return false;  // moved meanwhile by another call
  // Playback stands at the time asked, unless that lies past the end of what is written.
  if (ms - place.ms < 1000) place.ms = std::max(place.ms, ms);
  moveToPlace(b, place.packet, place.ms, static_cast<int>(place.ms / 1000));
  return true;
}

bool dvr_playbackSeek(int32_t h, int64_t seconds, bool relative) {
  if (!valid(h)) return false;
  Playback& b = g_playbacks[h];
  std::unique_lock lk(b.lock);
  if (!b.open) return false;
  loadIndex(b, true);
  int64_t target = std::max<int64_t>((relative ? b.positionMs : 0) + seconds * 1000, 0);
  if (b.entries.empty()) return seekByTime(b, lk, target);
  int i = entryAt(b, target);
  if (i < 0) return false;
  moveTo(b, i);
  return true;
}

bool dvr_playbackStep(int32_t h, int direction) {
  if (!valid(h)) return false;
  Playback& b = g_playbacks[h];
  std::unique_lock lk(b.lock);
  if (!b.open) return false;
  loadIndex(b, true);
  if (b.entries.empty()) {
    // A second on; or back, far enough to land before where playback stands.
    if (direction != 0) return seekByTime(b, lk, b.positionMs + kTimeStepMs);
    const uint32_t from = b.packet;
    const int64_t at = b.positionMs;
    uint32_t generation = b.generation.load();
    DvrTimePlace place;
    for (int k = 1; k <= 8 && at > 0; ++k) {
      const int64_t ms = std::max<int64_t>(at - k * kTimeStepMs, 0);
      if (!placeFor(b, lk, ms, &place) || b.generation.load() != generation) return false;
      place.ms = std::max(place.ms, ms);
      if (place.packet < from || ms == 0) break;
    }
    moveToPlace(b, place.packet, place.ms, static_cast<int>(place.ms / 1000));
    return true;
  }
  int i = entryOfPacket(b, b.packet);
  // Back from within an entry lands on its own start picture; on, on the next one.
  if (direction == 0 && b.entries[static_cast<size_t>(i)].firstPacket == b.packet) i = std::max(i - 1, 0);
  if (direction != 0) i = std::min(i + 1, static_cast<int>(b.entries.size()) - 1);
  moveTo(b, i);
  return true;
}

void dvr_playbackRewindToStart(int32_t h) {
  if (!valid(h)) return;
  Playback& b = g_playbacks[h];
  std::lock_guard guard(b.lock);
  if (!b.open) return;
  b.speed = 0, b.ended = false, b.showKey = false;
  b.packet = 0, b.positionMs = 0, b.entry = 0;
  b.generation.fetch_add(1);
  b.wake.notify_all();
}

bool dvr_playbackInfo(int32_t h, DvrPlaybackInfo* out) {
  if (!valid(h)) return false;
  Playback& b = g_playbacks[h];
  std::lock_guard guard(b.lock);
  if (!b.open) return false;
  if (out) {
    out->totalSeconds = std::max(b.totalSeconds, static_cast<uint32_t>(b.positionMs / 1000));
    out->elapsedSeconds = static_cast<uint32_t>(b.positionMs / 1000);
    out->packet = b.packet;
    out->entry = b.entry;
    out->speed = b.speed;
    out->ended = b.ended;
    out->videoPid = b.videoPid, out->audioPid = b.audioPid, out->pcrPid = b.pcrPid;
    out->teletextPid = b.teletextPid, out->subtitlePid = b.subtitlePid;
  }
  return true;
}

bool dvr_playbackCurrent(DvrPlaybackInfo* out) {
  for (int32_t h = 0; h < kDvrSlots; ++h)
    if (dvr_playbackInfo(h, out)) return true;
  return false;
}
