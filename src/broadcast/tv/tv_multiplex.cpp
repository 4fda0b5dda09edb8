// Refreshing the channels of the multiplex on air from its tables: PIDs and tracks from the PMTs,
// numbers from the NIT's logical channel numbers, new programs as new channels, services that left
// the PAT no longer offered. And the PMT of the watched service, when its version changes, refreshes
// the channel on air.
#include <algorithm>
#include <memory>
#include <vector>

#include "broadcast/scan/nit_reader.h"
#include "broadcast/scan/pmt_channel.h"
#include "broadcast/scan/scanner.h"
#include "broadcast/scan/sdt_step.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_internal.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int kTableSteps = 10;  // of 200 ms, for the PAT (the PMTs share what it leaves) and the NIT
constexpr uint16_t kOfferFlags = kServiceNoPmt | kServiceNotOffered;

using TableGet = SiTable* (*)(int input, int key);

// The table, waiting for it in 200 ms steps while *steps last.
SiTable* awaitTable(int* steps, TableGet get, int input, int key = 0) {
  for (;; --*steps) {
    if (SiTable* t = get(input, key)) return t;
    if (*steps <= 0) return nullptr;
    tvSleep(200);
  }
}

// The program numbers (not 0) of every section of the PAT, in order.
std::vector<uint16_t> programsOf(const SiTable* pat) {
  std::vector<uint16_t> out;
  for (int i = 0; i < siTable_count(pat); ++i) {
    const uint8_t* s = siTable_section(pat, i);
    if (!s) continue;
    int length = ((s[1] & 0x0F) << 8 | s[2]) + 3;
    for (int at = 8; at + 4 <= length - 4; at += 4) {
      uint16_t program = static_cast<uint16_t>(s[at] << 8 | s[at + 1]);
      if (program) out.push_back(program);
    }
  }
  return out;
}

// Everything a PMT gives a channel, flattened so two readings compare.
std::vector<uint32_t> pmtFields(const Channel& c) {
  std::vector<uint32_t> f = {c.pcrPid,
                             c.videoPid,
                             c.teletextPid,
                             c.subtitlePid,
                             c.subtitleComposition,
                             c.subtitleAncillary,
                             c.teletextSubtitlePage,
                             c.scrambled,
                             c.serviceFlags};
  for (const TrackList* tracks : {&c.audio, &c.subtitles}) {
    f.push_back(static_cast<uint32_t>(tracks->size()));
    for (const Track& t : *tracks)
      f.push_back(static_cast<uint32_t>(t.pid) << 16 | t.kind << 8 | static_cast<uint8_t>(t.language[0])),
          f.push_back(static_cast<uint32_t>(static_cast<uint8_t>(t.language[1])) << 8 |
                      static_cast<uint8_t>(t.language[2]));
  }
  return f;
}

// The channel's PIDs and tracks from a new reading of its PMT; its list (TV or radio) stays. True when
// anything changed.
bool refreshFromPmt(Channel& c, const SiTable* pmt) {
  std::vector<uint32_t> before = pmtFields(c);
  bool radio = c.radio;
  channelReadPmt(&c, pmt);
  c.radio = radio;
  return pmtFields(c) != before;
}

class MultiplexRefresh {
 public:
  MultiplexRefresh(TvControl& tv, uint32_t transportId) : tv_(tv), transportId_(transportId) {}

  // Reads the tables; false when no PAT came.
  bool read() {
    input_ = tv_.mainInput;
    int steps = kTableSteps;
    pat_ = awaitTable(
        &steps, [](int input, int) { return siGetPat(input); }, input_);
    if (!pat_) return false;
    pmtSteps_ = steps;
    RecordRef<Configuration> config = configGet();
    useLcn_ = config && config->useLcn == 1;
    if (useLcn_) {
      int nitSteps = kTableSteps;
      SiTable* nit = awaitTable(
          &nitSteps, [](int input, int) { return siGetNit(input); }, input_);
      lcn_ = std::make_unique<LcnTable>();
      lcnTableBuild(*lcn_, nit);
      siFreeTable(nit);
    }
    sdt_ = siGetSdt(input_);
    return true;
  }
  ~MultiplexRefresh() {
    siFreeTable(pat_);
    siFreeTable(sdt_);
  }

  void run() {
    RecordRef<Transport> transport = transportById(transportId_);
    tsid_ = transport ? transport->transportStreamId : 0;
    std::vector<uint16_t> programs = programsOf(pat_);
    for (uint16_t program : programs) {
      SiTable* pmt = awaitTable(
          &pmtSteps_, [](int input, int key) { return siGetPmt(key, input); }, input_, program);
      RecordRef<Channel> c = channelOf(program);
      if (c)
        refreshChannel(*c.get(), pmt);
      else
        addChannel(program, pmt);
      siFreeTable(pmt);
    }
    RecordRef<Channel> onAir = tvCurrentChannel();
    std::lock_guard guard(tv_.lock);
    for (TvChannelList& list : tv_.lists)
      for (RecordRef<Channel>& c : list) {
        if (c->transportId != transportId_ || contains(programs, c->serviceId) ||
            (c->serviceFlags & kServiceNotOffered))
          continue;
        c->serviceFlags |= kServiceNotOffered;
        changed_ = true;
        if (onAir && onAir->serial == c->serial) reselect_ = true;
      }
  }

  bool changed() const { return changed_; }
  bool reselect() const { return reselect_; }

 private:
  static bool contains(const std::vector<uint16_t>& v, uint16_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  }

  RecordRef<Channel> channelOf(uint16_t serviceId) {
    std::lock_guard guard(tv_.lock);
    for (TvChannelList& list : tv_.lists)
      for (RecordRef<Channel>& c : list)
        if (c->transportId == transportId_ && c->serviceId == serviceId) return channelById(c->serial);
    return {};
  }

  int lcnOf(uint16_t serviceId) const { return useLcn_ && lcn_ ? lcnLookup(*lcn_, tsid_, serviceId) : -1; }

  void refreshChannel(Channel& c, const SiTable* pmt) {
    std::lock_guard guard(tv_.lock);
    if (pmt && refreshFromPmt(c, pmt)) changed_ = true;
    if (c.serviceFlags & kOfferFlags) {
      c.serviceFlags &= static_cast<uint16_t>(~kOfferFlags);
      changed_ = true;
    }
    int lcn = lcnOf(c.serviceId);
    if (lcn < 0 || lcn == c.number) return;
    // The channel of the same list that holds the number takes the old one in exchange.
    for (RecordRef<Channel>& other : tv_.lists[c.radio ? 1 : 0])
      if (other.get() != &c && other->number == lcn) other->number = c.number;
    c.number = static_cast<uint16_t>(lcn);
    changed_ = true;
  }

  // A program without a channel: built from its PMT, named by its SDT entry, numbered by its LCN (else
  // the next free number of its list); kept only with a picture or a sound to play.
  void addChannel(uint16_t program, const SiTable* pmt) {
    Channel* c = channelFromPmt(transportId_, program, pmt);
    if (!c) return;
    SdtService service;
    uint16_t onid = 0, tsid = 0;
    bool keep = !sdtFind(sdt_, program, service, &onid, &tsid) || sdtApply(c, service, onid, tsid);
    keep = keep && (c->videoPid || !c->audio.empty());
    keep = keep && channelAddNew(c, lcnOf(program)) != 0;
    if (!keep) {
      object_delete(c);
      return;
    }
    changed_ = true;
  }

  TvControl& tv_;
  uint32_t transportId_;
  int input_ = 0, pmtSteps_ = 0;
  uint16_t tsid_ = 0;
  bool useLcn_ = false, changed_ = false, reselect_ = false;
  SiTable* pat_ = nullptr;
  SiTable* sdt_ = nullptr;
  std::unique_ptr<LcnTable> lcn_;
};

// The PAT check the scanner keeps for the transport (its change test compares against it).
void storePatCheck(uint32_t transportId) {
  RecordRef<Transport> transport = transportById(transportId);
  DVBScanner* scanner = scannerCreate();
  if (transport && scanner) patChanged(scanner, transport.get(), true);
  object_delete(scanner);
}

}  // namespace

int tvRefreshMultiplex(uint32_t transportId) {
  TvControl* tv = tvInstance();
  if (!tv || tvChanging()) return 0;
  MultiplexRefresh refresh(*tv, transportId);
  if (!refresh.read()) return 0;
  refresh.run();
  if (!refresh.changed()) return 0;
  while (tvChanging()) tvSleep(100);
  channelSave(1);
  {
    std::lock_guard guard(tv->lock);
    tvRebuildKeepingPositions(*tv);
  }
  if (tvPosition(tvMode()) < 0) tvStepChannel(1, false, false);
  storePatCheck(transportId);
  if (refresh.reselect()) tvQueueChange(kTvMain, -1, false);
  if (auto flush = tvHooks().flush) flush();
  return 1;
}

void tvMonitoredTableChanged(int type, const SiTable* table) {
  TvControl* tv = tvInstance();
  RecordRef<Channel> c = tvCurrentChannel();
  if (!tv || !c || type != SI_PMT_CHANGED || siTable_count(table) == 0) return;
  const uint8_t* s = siTable_section(table, 0);
  if (!s || (s[3] << 8 | s[4]) != c->serviceId) return;
  bool changed;
  {
    std::lock_guard guard(tv->lock);
    changed = refreshFromPmt(*c.get(), table);
  }
  if (!changed) return;
  channelSave(0);
  // The tuner task restarts the decoders on the new PIDs (the path stays tuned).
  tvQueueChange(kTvMain, -1, false);
}

void tvRefillFromPmt(TvControl& tv, uint32_t channelId, int serviceId, int input) {
  SiTable* pmt = siGetPmt(serviceId, input);
  if (!pmt) return;
  auto* read = object_create<Channel>();
  if (read) channelReadPmt(read, pmt);
  siFreeTable(pmt);
  if (!read) return;
  RecordRef<Channel> stored = channelById(channelId);
  if (stored) {
    std::lock_guard guard(tv.lock);
    Channel& c = *stored.get();
    c.subtitles = read->subtitles;
    c.teletextSubtitlePage = read->teletextSubtitlePage;
  }
  object_delete(read);
}
