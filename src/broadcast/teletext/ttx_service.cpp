/*
 * Runs one teletext decoder at a time from a single global state. Start checks the tuner, PID and
 * page, stops any running decoder, builds the decoder in the teletext pool and a PES assembler,
 * then installs the tap on every demultiplexer source. The tap filters packets by tuner and PID
 * and pushes them into the assembler under the lock; the assembler's callback hands
 * private-stream-1 payloads to the decoder. The request functions move the asked-for page and
 * remember the previous one, and teletextView copies the current page out under the lock.
 */
#include "broadcast/teletext/ttx_service.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "broadcast/teletext/ttx_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/demux/demux.h"
#include "devices/demux/demux_tap.h"
#include "runtime/pool.h"

namespace {

constexpr int kPrivateStream1 = 0xBD;
constexpr int kClockColumns = 8;

struct Service {
  std::mutex lock;
  std::atomic<int> tuner{-1}, pid{0};  // read by the tap without the lock
  TtxDecoder* decoder = nullptr;
  PesAssembler* pes = nullptr;
  // requested is the page asked for now; before is the one asked for previously, used by kTtxBack.
  int32_t requested = 0, before = 0;
};

Service g;

void onPes(const PesPacket& p, void*) {
  if (p.streamId == kPrivateStream1 && g.decoder) g.decoder->pes(p.payload, p.size);
}

void tap(int tuner, const uint8_t* p, void*) {
  if (g.tuner.load(std::memory_order_relaxed) != tuner) return;
  // The 13-bit PID spans the low five bits of byte 1 and all of byte 2: bytes 0x45, 0x67 give
  // 0x0567.
  const int pid = (p[1] & 0x1F) << 8 | p[2];
  if (pid != g.pid.load(std::memory_order_relaxed)) return;
  // The atomics drop other packets without taking the lock; g.pes is still tested under it, as it
  // is null whenever no decoder is set up.
  std::lock_guard guard(g.lock);
  if (g.pes) g.pes->push(p);
}

void setTaps(DemuxTap t) {
  for (int i = 0; i < kDemuxTapSources; ++i) demux_setTapAt(i, kDemuxTeletextTapSlot, t, nullptr);
}

// Callers hold g.lock. The decoder was built by placement new in a pool block, so it is destroyed
// by hand and the block returned with the same size; the assembler came from new and goes with
// delete.
void freeLocked() {
  if (g.decoder) {
    g.decoder->~TtxDecoder();
    pool_free(POOL_TELETEXT, g.decoder, int32_t(sizeof(TtxDecoder)));
  }
  g.decoder = nullptr;
  delete g.pes;
  g.pes = nullptr;
  g.requested = g.before = 0;
}

bool isPage(int32_t n) { return n >= 100 && n <= 899; }

void ask(int32_t page) {
  // A repeated request keeps before, so Back after asking the same page twice still returns to the
  // page before it.
  if (page != g.requested) g.before = g.requested;
  g.requested = page;
}

// The page one step away in numbers, wrapping between 100 and 899.
int32_t stepped(int32_t page, int step) {
  const int32_t n = page + step;
  // Steps here are plus or minus 1: 899 + 1 gives 100 and 100 - 1 gives 899.
  return n > 899 ? 100 : n < 100 ? 899 : n;
}

}  // namespace

bool teletextStart(int tuner, int pid, int32_t page) {
  // A PID must lie in 1..0x1FFE.
  if (tuner < 0 || tuner >= kDemuxTapSources || pid <= 0 || pid >= 0x1FFF || !isPage(page)) return false;
  teletextStop();
  {
    std::lock_guard guard(g.lock);
    void* block = pool_alloc(POOL_TELETEXT, int32_t(sizeof(TtxDecoder)));
    g.decoder = block ? new (block) TtxDecoder : nullptr;
    g.pes = new (std::nothrow) PesAssembler(onPes, nullptr);
    if (!g.decoder || !g.pes) {
      freeLocked();
      return false;
    }
    // The taps are installed only after the lock is released, once the decoder and assembler
    // exist.
    g.requested = g.before = page;
    g.pid.store(pid);
    g.tuner.store(tuner);
  }
  setTaps(tap);
  return true;
}

void teletextStop() {
  setTaps(nullptr);  // returns once no tap call runs
  std::lock_guard guard(g.lock);
  g.tuner.store(-1);
  g.pid.store(0);
  freeLocked();
}

bool teletextRunning() {
  std::lock_guard guard(g.lock);
  return g.decoder != nullptr;
}

int32_t teletextRequest(int32_t request) {
  std::lock_guard guard(g.lock);
  if (!g.decoder) return 0;
  // shown is null while the requested page has not arrived; links and the index come from it.
  const TtxPageData* shown = g.decoder->page(g.requested);
  int32_t page = 0;
  if (isPage(request)) {
    page = request;
  } else if (request >= kTtxLinkBlue && request <= kTtxLinkRed) {
    // Red 1255 gives link 0, green 1254 gives 1, yellow 1253 gives 2 and blue 1252 gives 3, in the
    // order of TtxPageData::links.
    const int link = kTtxLinkRed - request;
    page = shown ? shown->links[link] : 0;
    // Without links red and green step back and on.
    if (!page && link < 2) page = stepped(g.requested, link == 0 ? -1 : 1);
  } else if (request == kTtxNextPage || request == kTtxPreviousPage) {
    page = g.decoder->neighbour(g.requested, request == kTtxNextPage ? 1 : -1);
  } else if (request == kTtxIndexPage) {
    page = shown && shown->links[kTtxLinks - 1] ? shown->links[kTtxLinks - 1] : 100;
  } else if (request == kTtxBack) {
    page = g.before;
  }
  // Anything outside 100..899, including a missing link (0), leaves the request unchanged.
  if (isPage(page)) ask(page);
  return g.requested;
}

int32_t teletextRequested() {
  std::lock_guard guard(g.lock);
  return g.decoder ? g.requested : 0;
}

TtxView teletextView() {
  TtxView v;
  std::lock_guard guard(g.lock);
  if (!g.decoder) return v;
  v.running = true;
  v.requested = g.requested;
  // A page not yet received becomes a blank page with the asked-for number, and found stays false.
  if (const TtxPageData* p = g.decoder->page(g.requested)) {
    v.found = true;
    v.page = *p;
  } else {
    ttxBlankPage(v.page, g.requested);
  }
  v.rolling = g.decoder->rollingHeader();
  v.pagesStored = g.decoder->pagesStored();
  return v;
}

void ttxComposeHeader(TtxPageData& shown, bool found, const TtxPageData& rolling, const char* label) {
  uint8_t* row = shown.text[0];
  // Bit 0 of rows marks that the rolling header's row 0 was received.
  const bool rolled = rolling.rows & 1;
  // While the page is searched, header text columns 8..39 come from the rolling header; a found
  // page with C7 set has its header blanked.
  if (!found) {
    std::memset(row, ' ', kTtxColumns);
    if (rolled) std::memcpy(row + kTtxHeaderText, rolling.text[0] + kTtxHeaderText, kTtxColumns - kTtxHeaderText);
  } else if (shown.control & kTtxSuppressHeader) {
    std::memset(row, ' ', kTtxColumns);
  }
  if (rolled) {
    const int clock = kTtxColumns - kClockColumns;
    // When a rolling header exists, its last eight columns (32..39) replace the page's own clock.
    std::memcpy(row + clock, rolling.text[0] + clock, kClockColumns);
  }
  // Columns 0..7 are always blanked; the label, cut to seven characters and without its
  // terminator, goes from column 1, so "P100" fills columns 1..4.
  std::memset(row, ' ', kTtxHeaderText);
  const size_t n = label ? std::min(std::strlen(label), size_t(kTtxHeaderText - 1)) : 0;
  std::memcpy(row + 1, label, n);
}
