#include "devices/decoder/video_live.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "devices/decoder/av_clock.h"
#include "devices/decoder/colour_table.h"
#include "devices/decoder/lav_video_decoder.h"
#include "devices/decoder/mpeg_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/decoder/video_format.h"
#include "devices/decoder/video_still.h"
#include "devices/demux/demux.h"
#include "devices/demux/demux_tap.h"
#include "graphics/screen/fb.h"
#include "runtime/pool.h"
#include "runtime/process.h"

namespace {

constexpr uint32_t kRingPackets = 8192;  // 1.5 MB: over a second of SD video with its PCR
constexpr int32_t kRingBytes = static_cast<int32_t>(kRingPackets * 188);
constexpr int kTapPatienceMs = 2000;  // a full ring holds the reader this long before it drops

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Window {
  int x, y, width, height;
  bool operator==(const Window&) const = default;
};

// The last picture drawn, kept so that a held (paused or frozen) picture can be placed again when the
// format or the window changes. Larger pictures are kept reduced to the plane's size.
struct Held {
  uint8_t* y = nullptr;
  uint8_t* cb = nullptr;
  uint8_t* cr = nullptr;
  bool valid = false;
  MpegFrame frame{};
};
constexpr int32_t kHeldLumaBytes = kMaxPictureWidth * kMaxPictureHeight;
constexpr int32_t kHeldChromaBytes = kHeldLumaBytes / 4;

struct Live {
  int output = 0;
  std::mutex control;  // start, stop and shutdown of this output
  // Settings read by the tap and the task.
  std::atomic<int> epoch{0};  // changes at every start and stop
  std::atomic<bool> active{false};
  std::atomic<bool> paused{false};
  std::atomic<int> pid{-1}, pcrPid{-1}, source{-1};
  std::atomic<int> winX{0}, winY{0}, winW{0}, winH{0};
  // The ring: the tap writes at head, the task reads at tail.
  uint8_t* ring = nullptr;
  std::atomic<uint32_t> head{0}, tail{0};
  std::atomic<uint32_t> startHead{0};  // where the packets of the latest start begin
  // The task.
  std::atomic<bool> running{false};
  int ended = -1;  // unlocked by the task as its last step
  MpegDecoder* decoder = nullptr;
  LavVideoDecoder* lav = nullptr;  // for H.264 and HEVC, made when the stream shows one of them
  int undetected = 0;              // video PES packets whose coding was not found yet
  PesAssembler* pes = nullptr;
  AvClock clock;
  int seenEpoch = -1;
  Window drawn{0, 0, 0, 0};  // the window of the last picture drawn (task only)
  Held held;                 // task only
  // Changes with every format or window setting; the task notes the value it last placed a picture by.
  std::atomic<int> placement{0};
  int placedBy = 0;
  // What the stream carries, found from its start codes: 0 not known yet, else a Codec.
  std::atomic<int> codec{0};
  // Statistics, written by the task.
  std::atomic<int> width{0}, height{0};
  std::atomic<int> picX{0}, picY{0}, picW{0}, picH{0};
  std::atomic<int> srcX{0}, srcY{0}, srcW{0}, srcH{0};
  std::atomic<int64_t> decoded{0}, shown{0}, dropped{0}, damagedBase{0}, lastPts{-1}, lastShownUs{0}, late90k{0};
  std::atomic<int64_t> damaged{0};
};

Live g_live[kLiveOutputs];
std::mutex g_tapLock;  // installs the taps once
bool g_tapsSet = false;

enum Codec { kCodecUnknown = 0, kCodecMpeg2 = 1, kCodecH264 = 2, kCodecHevc = 3, kCodecOther = 4 };
const char* const kCodecNames[] = {"none", "mpeg2video", "h264", "hevc", "unknown"};
// Video PES packets without a start code we know before the coding is named unknown: a few seconds
// of pictures, so a stream joined between its parameter sets is not misnamed.
constexpr int kDetectPackets = 100;

// The coding of an elementary stream from the start codes of one PES payload: MPEG video has picture
// start codes (00 00 01 00, which H.264 and HEVC never hold) and sequence headers; failing those, an
// H.264 sequence parameter set or access unit delimiter, or an HEVC video parameter set or access unit
// delimiter, names the others. kCodecUnknown when the payload shows none of them.
int codecOf(const uint8_t* p, size_t n) {
  int other = kCodecUnknown;
  for (size_t i = 0; i + 4 < n; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
    uint8_t code = p[i + 3];
    if (code == 0x00 || code == 0xB3) return kCodecMpeg2;
    if (code == 0x27 || code == 0x47 || code == 0x67 || code == 0x09) other = kCodecH264;
    if ((code == 0x40 || code == 0x46) && p[i + 4] == 0x01) other = kCodecHevc;
  }
  return other;
}

bool epochChanged(const Live& l) { return l.epoch.load() != l.seenEpoch || !l.running.load(); }

// The window clipped to the plane; empty (width or height 0) when nothing of it is on the plane.
Window clip(const Window& w) {
  int x0 = std::max(w.x, 0), y0 = std::max(w.y, 0);
  int x1 = std::min(w.x + w.width, static_cast<int>(kMaxPictureWidth));
  int y1 = std::min(w.y + w.height, static_cast<int>(kMaxPictureHeight));
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void markDirty(const Window& r) {
  if (r.width > 0 && r.height > 0)
    if (GraphicsFB* osd = fb_osdPlane()) fb_markDirty(osd, r.x, r.y, r.width, r.height);
}

// Fills the window's part of the plane with the empty-plane colour, except where `keep` lies (the
// small picture); returns that part.
Window clearWindow(uint32_t* plane, const Window& w, const Window& keep) {
  Window r = clip(w);
  for (int y = r.y; y < r.y + r.height; ++y) {
    uint32_t* row = plane + y * kMaxPictureWidth;
    bool kept = keep.width > 0 && y >= keep.y && y < keep.y + keep.height;
    int keepFrom = kept ? std::clamp(keep.x, r.x, r.x + r.width) : r.x + r.width;
    int keepTo = kept ? std::clamp(keep.x + keep.width, r.x, r.x + r.width) : r.x + r.width;
    std::fill(row + r.x, row + keepFrom, kVideoFill);
    std::fill(row + keepTo, row + r.x + r.width, kVideoFill);
  }
  return r;
}

// The picture format of the TV settings, shared by both outputs.
std::atomic<int> g_tvAspect{kTvAspectAuto}, g_wideOn43{kWideLetterbox}, g_screenFormat{kScreenNormal};
constexpr uint32_t kBarColour = 0x00000000;  // letterbox and side bars

// Nearest-neighbour scaling of the frame into the window, clipped to the plane, placed there as the
// picture format says (bars where the picture does not reach). A window that moved or shrank since the
// last picture leaves nothing of that picture behind. Both outputs write the plane (the small picture
// over the main one), one at a time; the screen is told after.
std::mutex g_planeLock;

void draw(Live& l, const MpegFrame& f) {
  uint32_t* plane = fb_videoPlane();
  const uint32_t* table = video_colourTable();
  if (!plane || !table) return;
  l.placedBy = l.placement.load();
  Window w{l.winX.load(), l.winY.load(), l.winW.load(), l.winH.load()};
  const VideoShape shape{f.width,    f.height,    f.darNum,       f.darDen,
                         f.panWidth, f.panHeight, f.panOffsetX16, f.panOffsetY16};
  const VideoPlacement place =
      video_place({w.x, w.y, w.width, w.height}, shape, {g_tvAspect.load(), g_wideOn43.load(), g_screenFormat.load()});
  const VideoRect& pic = place.picture;
  const VideoRect& src = place.source;
  const bool whole = pic == VideoRect{w.x, w.y, w.width, w.height} && src == VideoRect{0, 0, f.width, f.height};
  Window cleared{0, 0, 0, 0}, painted{0, 0, 0, 0};
  {
    std::lock_guard guard(g_planeLock);
    // The small picture lies over the main one: the main picture leaves its window alone.
    const Live& small = g_live[1];
    Window keep = l.output == 0 && small.active.load() ? clip(small.drawn) : Window{0, 0, 0, 0};
    if (!(w == l.drawn)) {
      cleared = clearWindow(plane, l.drawn, keep);
      l.drawn = w;
    }
    if (w.width > 0 && w.height > 0) painted = clip(w);
    int x0 = painted.x, y0 = painted.y, x1 = painted.x + painted.width, y1 = painted.y + painted.height;
    if (x0 >= x1 || y0 >= y1) {
      painted = Window{0, 0, 0, 0};  // nothing of the window is on the plane
    } else if (whole && keep.width == 0 && w.x == 0 && w.y == 0 && w.width == f.width && w.height == f.height) {
      colour_convertFrame(table, f, plane, kMaxPictureWidth, kMaxPictureHeight);
    } else {
      int columns[kMaxPictureWidth];  // source column of each plane column inside the picture
      const int px0 = std::clamp(pic.x, x0, x1), px1 = std::clamp(pic.x + pic.width, x0, x1);
      for (int x = px0; x < px1; ++x)
        columns[x] = src.x + static_cast<int>(static_cast<int64_t>(x - pic.x) * src.width / pic.width);
      // An enlarged picture repeats source lines: a line like the one above it (neither crossing the
      // small picture) is copied from there.
      int lastSy = -1;
      const uint32_t* lastLine = nullptr;
      for (int y = y0; y < y1; ++y) {
        uint32_t* out = plane + y * kMaxPictureWidth;
        bool kept = keep.width > 0 && y >= keep.y && y < keep.y + keep.height;
        auto covered = [&](int x) { return kept && x >= keep.x && x < keep.x + keep.width; };
        const bool inPicture = y >= pic.y && y < pic.y + pic.height;
        const int from = inPicture ? px0 : x1, to = inPicture ? px1 : x1;
        for (int x = x0; x < from; ++x)
          if (!covered(x)) out[x] = kBarColour;
        for (int x = to; x < x1; ++x)
          if (!covered(x)) out[x] = kBarColour;
        if (!inPicture) continue;
        int sy = src.y + static_cast<int>(static_cast<int64_t>(y - pic.y) * src.height / pic.height);
        if (kept) {
          lastLine = nullptr;
        } else if (sy == lastSy && lastLine) {
          std::copy(lastLine + from, lastLine + to, out + from);
          continue;
        } else {
          lastSy = sy, lastLine = out;
        }
        const uint8_t* ys = f.y + sy * f.yStride;
        const uint8_t* cbs = f.cb + (sy / 2) * f.cStride;
        const uint8_t* crs = f.cr + (sy / 2) * f.cStride;
        for (int x = from; x < to; ++x) {
          if (covered(x)) continue;
          int sx = columns[x];
          out[x] = table[ys[sx] * 256 + (cbs[sx / 2] & 0xF0) + (crs[sx / 2] >> 4)];
        }
      }
    }
  }
  // Told once the plane holds the picture.
  l.picX.store(pic.x), l.picY.store(pic.y), l.picW.store(pic.width), l.picH.store(pic.height);
  l.srcX.store(src.x), l.srcY.store(src.y), l.srcW.store(src.width), l.srcH.store(src.height);
  markDirty(cleared);
  markDirty(painted);
}

// Keeps a copy of the picture just drawn (nearest samples when it is larger than the plane).
void hold(Held& h, const MpegFrame& f) {
  if (!h.y || f.y == h.y) return;
  const int width = std::min(f.width, static_cast<int>(kMaxPictureWidth));
  const int height = std::min(f.height, static_cast<int>(kMaxPictureHeight));
  const int yStride = kMaxPictureWidth, cStride = kMaxPictureWidth / 2;
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * f.height / height);
    const uint8_t* row = f.y + static_cast<size_t>(sy) * f.yStride;
    uint8_t* out = h.y + static_cast<size_t>(y) * yStride;
    if (width == f.width) {
      std::memcpy(out, row, static_cast<size_t>(width));
    } else {
      for (int x = 0; x < width; ++x) out[x] = row[static_cast<int64_t>(x) * f.width / width];
    }
  }
  const int cWidth = (width + 1) / 2, cHeight = (height + 1) / 2;
  const int fcWidth = (f.width + 1) / 2, fcHeight = (f.height + 1) / 2;
  for (int y = 0; y < cHeight; ++y) {
    const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * fcHeight / cHeight);
    for (auto [from, to] : {std::pair{f.cb, h.cb}, std::pair{f.cr, h.cr}}) {
      const uint8_t* row = from + sy * f.cStride;
      uint8_t* out = to + static_cast<size_t>(y) * cStride;
      if (cWidth == fcWidth) {
        std::memcpy(out, row, static_cast<size_t>(cWidth));
      } else {
        for (int x = 0; x < cWidth; ++x) out[x] = row[static_cast<int64_t>(x) * fcWidth / cWidth];
      }
    }
  }
  h.frame = f;
  h.frame.width = width, h.frame.height = height;
  h.frame.y = h.y, h.frame.cb = h.cb, h.frame.cr = h.cr;
  h.frame.yStride = yStride, h.frame.cStride = cStride;
  if (width != f.width) h.frame.panWidth = h.frame.panOffsetX16 = 0;
  if (height != f.height) h.frame.panHeight = h.frame.panOffsetY16 = 0;
  h.valid = true;
}

void onFrame(const MpegFrame& f, void* context) {
  Live& l = *static_cast<Live*>(context);
  if (epochChanged(l)) return;
  l.decoded.fetch_add(1);
  l.width.store(f.width);
  l.height.store(f.height);
  int period = l.lav ? l.lav->framePeriod90k() : l.decoder->framePeriod90k();
  int64_t pts = l.clock.resolve(f.tag, period, nowUs());
  for (bool waited = false;; waited = true) {
    int64_t waitUs = 0;
    FrameDue due = l.clock.frame(pts, period, nowUs(), &waitUs);
    // Only a picture decoded too late is dropped; one that waited its turn and woke late is shown.
    if (due == FrameDue::Drop && waited) due = FrameDue::Show;
    if (due == FrameDue::Drop) {
      l.dropped.fetch_add(1);
      return;
    }
    if (due == FrameDue::Show) break;
    // Wait in short steps, so a stop or a zap is taken at once.
    process_sleep(static_cast<int>(std::clamp<int64_t>(waitUs / 1000, 1, 10)));
    if (epochChanged(l)) return;
  }
  if (!l.paused.load()) {
    draw(l, f);
    hold(l.held, f);
  }
  int64_t shownUs = nowUs();
  l.lastShownUs.store(shownUs);
  l.late90k.store(l.clock.lateness90k(pts, shownUs));
  l.lastPts.store(pts);
  l.shown.fetch_add(1);
}

// The coding of the stream, found from its first PES packets; H.264 and HEVC get their decoder. A
// coding that cannot be decoded is said once and leaves the plane as it is.
void detectCodec(Live& l, const PesPacket& pes) {
  int codec = codecOf(pes.payload, pes.size);
  if (codec == kCodecUnknown) {
    if (++l.undetected < kDetectPackets) return;
    codec = kCodecOther;
  }
  l.codec.store(codec);
  if (codec == kCodecH264 || codec == kCodecHevc) {
    auto coding = codec == kCodecH264 ? LavVideoDecoder::Coding::H264 : LavVideoDecoder::Coding::Hevc;
    l.lav = LavVideoDecoder::create(coding, onFrame, &l);
    if (!l.lav)
      std::printf("\n\t[VIDEO API ERROR] video PID %d carries %s video, which this decoder does not decode\n",
                  l.pid.load(), kCodecNames[codec]);
  } else if (codec == kCodecOther) {
    std::printf("\n\t[VIDEO API ERROR] video PID %d carries video of a coding this decoder does not know\n",
                l.pid.load());
  }
}

void onPes(const PesPacket& pes, void* context) {
  Live& l = *static_cast<Live*>(context);
  if ((pes.streamId & 0xF0) != 0xE0) return;  // not a video stream
  if (l.codec.load() == kCodecUnknown) detectCodec(l, pes);
  int64_t pts = l.clock.stamp(pes.pts, pes.mark, nowUs());
  if (l.lav) {
    l.lav->feed(pes.payload, pes.size, pts);
    // A sequence end (H.264, HEVC) shows the pictures held so far without waiting for more.
    static constexpr uint8_t kAvcEnd[4] = {0, 0, 1, 0x0A}, kHevcEnd[5] = {0, 0, 1, 0x48, 0x01};
    const uint8_t* tail = pes.payload + pes.size;
    if ((pes.size >= 4 && std::memcmp(tail - 4, kAvcEnd, 4) == 0) ||
        (pes.size >= 5 && std::memcmp(tail - 5, kHevcEnd, 5) == 0))
      l.lav->finish();
    return;
  }
  if (l.codec.load() != kCodecMpeg2) return;
  l.decoder->tagNextPicture(pts);
  l.decoder->feed(pes.payload, pes.size);
  // A sequence end closes the stream for now (as a still or an edited stream ends): its last
  // picture is shown without waiting for another.
  static constexpr uint8_t kEnd[4] = {0, 0, 1, 0xB7};
  if (pes.size >= 4 && std::memcmp(pes.payload + pes.size - 4, kEnd, 4) == 0) l.decoder->finish();
}

void beginStream(Live& l) {
  l.seenEpoch = l.epoch.load();
  l.decoder->reset();
  delete l.lav;
  l.lav = nullptr;
  l.undetected = 0;
  l.held.valid = false;
  l.pes->reset();
  // The picture owns its output's clock: the sound of the same stream follows it.
  int pcrPid = l.pcrPid.load() > 0 ? l.pcrPid.load() : l.pid.load();
  l.clock.follow(&presentationClock(l.output), av_streamKey(l.source.load(), pcrPid), true);
  // Packets queued before the start belong to the stream before it.
  uint32_t from = l.startHead.load(), tail = l.tail.load();
  if (static_cast<int32_t>(from - tail) > 0) l.tail.store(from);
  l.damagedBase.store(l.pes->damaged());
}

void takePacket(Live& l, const uint8_t* p) {
  int pid = ((p[1] & 0x1F) << 8) | p[2];
  int pcrPid = l.pcrPid.load();
  if (pid == (pcrPid > 0 ? pcrPid : l.pid.load())) {
    bool discontinuity = false;
    int64_t pcr = ts_pcr90k(p, &discontinuity);
    if (pcr != kNoTimestamp) l.clock.onPcr(pcr, discontinuity, nowUs());
  }
  if (pid == l.pid.load()) {
    l.pes->push(p, l.clock.segment());
    l.damaged.store(l.pes->damaged() - l.damagedBase.load() + (l.lav ? l.lav->errors() : 0));
  }
}

void liveTask(void* argument) {
  Live& l = *static_cast<Live*>(argument);
  while (l.running.load()) {
    if (l.epoch.load() != l.seenEpoch) beginStream(l);
    // A held picture shows a new format or window at once.
    if (l.paused.load() && l.active.load() && l.held.valid && l.placement.load() != l.placedBy) draw(l, l.held.frame);
    uint32_t tail = l.tail.load(), head = l.head.load(std::memory_order_acquire);
    if (!l.active.load() || tail == head) {
      process_sleep(2);
      continue;
    }
    takePacket(l, l.ring + static_cast<size_t>(tail % kRingPackets) * 188);
    if (l.epoch.load() == l.seenEpoch) l.tail.store(tail + 1, std::memory_order_release);
  }
  int ended = l.ended;
  process_exit();
  process_mutex_unlock(ended);
}

// The tap of both tuners: the packets of each started output's PIDs go into its ring.
void tap(int tuner, const uint8_t* p, void*) {
  int pid = ((p[1] & 0x1F) << 8) | p[2];
  for (Live& l : g_live) {
    if (!l.active.load(std::memory_order_relaxed) || l.source.load() != tuner) continue;
    if (pid != l.pid.load() && pid != l.pcrPid.load()) continue;
    int epoch = l.epoch.load();
    uint32_t head = l.head.load();
    for (int waited = 0; head - l.tail.load(std::memory_order_acquire) >= kRingPackets; ++waited) {
      if (waited >= kTapPatienceMs || l.epoch.load() != epoch || !l.active.load()) break;
      process_sleep(1);
    }
    if (head - l.tail.load(std::memory_order_acquire) >= kRingPackets || l.epoch.load() != epoch) continue;
    std::memcpy(l.ring + static_cast<size_t>(head % kRingPackets) * 188, p, 188);
    l.head.store(head + 1, std::memory_order_release);
  }
}

void freeOutput(Live& l) {
  delete l.lav;
  l.lav = nullptr;
  delete l.decoder;
  delete l.pes;
  Held& h = l.held;
  if (h.y) pool_free(POOL_IFRAME, h.y, kHeldLumaBytes);
  if (h.cb) pool_free(POOL_IFRAME, h.cb, kHeldChromaBytes);
  if (h.cr) pool_free(POOL_IFRAME, h.cr, kHeldChromaBytes);
  h = Held{};
  l.decoder = nullptr;
  l.pes = nullptr;
  if (l.ring) pool_free(POOL_IFRAME, l.ring, kRingBytes);
  l.ring = nullptr;
  if (l.ended >= 0) process_mutex_destroy(l.ended);
  l.ended = -1;
}

// The output's memory and task, made on its first start (control mutex held).
bool prepare(Live& l) {
  if (l.running.load()) return true;
  l.ring = static_cast<uint8_t*>(pool_alloc(POOL_IFRAME, kRingBytes));
  l.decoder = MpegDecoder::create(onFrame, &l);
  l.pes = new (std::nothrow) PesAssembler(onPes, &l);
  l.held.y = static_cast<uint8_t*>(pool_alloc(POOL_IFRAME, kHeldLumaBytes));
  l.held.cb = static_cast<uint8_t*>(pool_alloc(POOL_IFRAME, kHeldChromaBytes));
  l.held.cr = static_cast<uint8_t*>(pool_alloc(POOL_IFRAME, kHeldChromaBytes));
  l.ended = process_mutex_create();
  if (l.ended >= 0) process_mutex_drain(l.ended);
  l.head.store(0);
  l.tail.store(0);
  l.startHead.store(0);
  l.seenEpoch = -1;
  l.running.store(true);
  char name[16];
  std::snprintf(name, sizeof name, "video_live%d", l.output);
  if (!l.ring || !l.decoder || !l.pes || !l.held.y || !l.held.cb || !l.held.cr || l.ended < 0 ||
      process_create(liveTask, &l, 0, 16384, name) < 0) {
    std::printf("memory allocation failed\n");
    l.running.store(false);
    freeOutput(l);
    return false;
  }
  std::lock_guard guard(g_tapLock);
  if (!g_tapsSet) {
    for (int t = 0; t < kDemuxTapSources; ++t) demux_setTap(t, tap, nullptr);
    g_tapsSet = true;
  }
  return true;
}

bool validOutput(int output) { return output >= 0 && output < kLiveOutputs; }

// The main picture fills the screen; the small picture sits in the top right corner.
void defaultWindows() {
  video_liveSetWindow(0, 0, 0, kMaxPictureWidth, kMaxPictureHeight);
  video_liveSetWindow(1, 504, 48, 180, 144);
}

struct Defaults {
  Defaults() {
    for (int i = 0; i < kLiveOutputs; ++i) g_live[i].output = i;
    defaultWindows();
  }
} g_defaults;

}  // namespace

int video_liveStart(int output, int source, int pid, int pcrPid) {
  if (!validOutput(output) || source < 0 || source >= kDemuxTapSources || pid <= 0 || pid >= 0x1FFF) return -1;
  Live& l = g_live[output];
  std::lock_guard guard(l.control);
  if (!prepare(l)) return -1;
  l.active.store(false);
  l.pid.store(pid);
  l.pcrPid.store(pcrPid > 0 && pcrPid < 0x1FFF ? pcrPid : 0);
  l.source.store(source);
  l.decoded.store(0), l.shown.store(0), l.dropped.store(0), l.damaged.store(0), l.lastPts.store(-1);
  l.late90k.store(0);
  l.width.store(0), l.height.store(0);
  l.picX.store(0), l.picY.store(0), l.picW.store(0), l.picH.store(0);
  l.srcX.store(0), l.srcY.store(0), l.srcW.store(0), l.srcH.store(0);
  l.codec.store(kCodecUnknown);
  l.startHead.store(l.head.load());
  l.epoch.fetch_add(1);
  l.active.store(true);
  return 0;
}

void video_liveStop(int output) {
  if (!validOutput(output)) return;
  Live& l = g_live[output];
  std::lock_guard guard(l.control);
  l.active.store(false);
  l.startHead.store(l.head.load());
  l.epoch.fetch_add(1);
}

void video_liveSetFormat(const VideoFormatSetting& format) {
  g_tvAspect.store(format.tvAspect);
  g_wideOn43.store(format.wideOn43);
  g_screenFormat.store(format.screenFormat);
  for (Live& l : g_live) l.placement.fetch_add(1);
}

void video_livePause(int output, bool paused) {
  if (validOutput(output)) g_live[output].paused.store(paused);
}

void video_liveSetWindow(int output, int x, int y, int width, int height) {
  if (!validOutput(output)) return;
  Live& l = g_live[output];
  l.winX.store(x), l.winY.store(y), l.winW.store(width), l.winH.store(height);
  l.placement.fetch_add(1);
}

VideoLiveStats video_liveStats(int output) {
  VideoLiveStats s;
  if (!validOutput(output)) return s;
  const Live& l = g_live[output];
  s.started = l.active.load();
  s.paused = l.paused.load();
  s.pid = l.pid.load();
  s.source = l.source.load();
  s.width = l.width.load();
  s.height = l.height.load();
  s.pictureX = l.picX.load(), s.pictureY = l.picY.load();
  s.pictureWidth = l.picW.load(), s.pictureHeight = l.picH.load();
  s.sourceX = l.srcX.load(), s.sourceY = l.srcY.load();
  s.sourceWidth = l.srcW.load(), s.sourceHeight = l.srcH.load();
  s.codec = kCodecNames[l.codec.load()];
  s.decoded = l.decoded.load();
  s.shown = l.shown.load();
  s.dropped = l.dropped.load();
  s.damaged = l.damaged.load();
  s.lastPts = l.lastPts.load();
  s.lastShownUs = l.lastShownUs.load();
  s.late90k = l.late90k.load();
  return s;
}

void video_liveReset() {
  for (int i = 0; i < kLiveOutputs; ++i) {
    video_liveStop(i);
    video_livePause(i, false);
  }
  defaultWindows();
  video_liveSetFormat({});
}

void video_liveShutdown() {
  {
    std::lock_guard guard(g_tapLock);
    if (g_tapsSet)
      for (int t = 0; t < kDemuxTapSources; ++t) demux_setTap(t, nullptr, nullptr);
    g_tapsSet = false;
  }
  for (Live& l : g_live) {
    std::lock_guard guard(l.control);
    l.active.store(false);
    l.paused.store(false);
    l.epoch.fetch_add(1);
    if (!l.running.exchange(false)) continue;
    process_mutex_lock(l.ended);
    freeOutput(l);
  }
}
