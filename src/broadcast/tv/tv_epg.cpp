/*
 * Fills TV control's programme-guide hooks from the tables the SI manager stores.
 * Present/following events, linked services and mosaic cells each fetch the service's sections for
 * the input with siGetEitPf or siGetPmt, read them, and free them with siFreeTable before
 * returning. EIT sections are read through a temporary EpgTable. The EPG cache hooks find the
 * transport through the path TV control holds for the input; its transport id is read under the TV
 * lock. tvConnectEpg installs its three hooks over a copy of the current set, so the others stay.
 */
#include "broadcast/tv/tv_epg.h"

#include "broadcast/epg/eit_linkage.h"
#include "broadcast/epg/epg_cache.h"
#include "broadcast/epg/epg_table.h"
#include "broadcast/si/pmt_mosaic.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_internal.h"
#include "store/channels/channel_db.h"

namespace {

// Filled by the forEachService callback with the first service whose sid matches.
struct Found {
  uint16_t serviceId;
  EpgService service;
  bool found = false;
};

// The transport the input's path is on, when TV control knows it.
RecordRef<Transport> pathTransport(int input) {
  // Empty when there is no instance, the input is out of range, or the path has no transport (id
  // 0).
  TvControl* tv = tvInstance();
  if (!tv || input < 0 || input >= kTvInputs) return {};
  uint32_t id = 0;
  // Read under the lock because the tuner task rewrites the path.
  tvLocked(*tv, [&] { id = tv->paths[input].transportId; });
  return id ? transportById(id) : RecordRef<Transport>();
}

TvEvent tvEventOf(const EpgEvent& e) {
  TvEvent out;
  out.eventId = e.eventId;
  out.start = e.start;
  out.duration = e.duration;
  out.rating = e.rawRating;
  return out;
}

}  // namespace

// Events are visited only when the service is found, as which 0 (present) and 1 (following), so at
// most two. When epgTable_new fails, the sections are still freed and 0 is returned.
int tvEpgForEachPresentFollowing(const Channel* channel, int input, PresentFollowingVisitor visit, void* user) {
  if (!channel || !visit) return 0;
  SiTable* sections = siGetEitPf(channel->serviceId, input);
  if (!sections) return 0;
  int n = 0;
  if (EpgTable* table = epgTable_new()) {
    epgTable_addSections(table, sections);
    // The sections are those of the actual transport stream, so the service id alone finds it.
    Found f{channel->serviceId, {}};
    epgTable_forEachService(
        table,
        [](EpgService s, void* user) {
          auto* f = static_cast<Found*>(user);
          // Only the first matching service is kept; later ones are ignored.
          if (!f->found && s.sid == f->serviceId) f->service = s, f->found = true;
        },
        &f);
    for (int which = 0; f.found && which < 2; ++which)
      if (const EpgEvent* e = epgTable_presentFollowing(table, f.service, which)) {
        visit(which, *e, user);
        n++;
      }
    epgTable_delete(table);
  }
  siFreeTable(sections);
  return n;
}

// out needs room for two events; the visitor is called at most twice, so n stays within out[0] and
// out[1].
int tvEpgPresentFollowing(const Channel* channel, int input, TvEvent out[2]) {
  if (!out) return 0;
  struct Into {
    TvEvent* out;
    int n = 0;
  } into{out};
  tvEpgForEachPresentFollowing(
      channel, input,
      [](int, const EpgEvent& e, void* user) {
        auto* i = static_cast<Into*>(user);
        i->out[i->n++] = tvEventOf(e);
      },
      &into);
  return into.n;
}

int tvLinkedServices(const Channel* channel, int input, LinkedService* out, int max) {
  if (!channel || !out) return 0;
  SiTable* sections = siGetEitPf(channel->serviceId, input);
  int n = 0;
  // A whole section is its 12-bit section_length (bytes 1 and 2) plus 3 header bytes. For example,
  // bytes 0xB0 0x25 give 0x025 = 37, so 40 bytes. The loop stops at the first section that yields
  // a link.
  for (int i = 0, count = siTable_count(sections); i < count && n == 0; ++i) {
    const uint8_t* s = siTable_section(sections, i);
    if (s) n = eitLinkedServices(s, 3 + ((s[1] << 8 | s[2]) & 0x0FFF), out, max);
  }
  siFreeTable(sections);
  return n;
}

bool tvMosaicCells(const Channel* channel, int input, MosaicCells* out) {
  if (!channel || !out) return false;
  SiTable* sections = siGetPmt(channel->serviceId, input);
  bool found = false;
  // Same section length as above; the loop stops at the first section that carries mosaic cells.
  for (int i = 0, count = siTable_count(sections); i < count && !found; ++i) {
    const uint8_t* s = siTable_section(sections, i);
    if (s) found = pmtMosaicCells(s, 3 + ((s[1] << 8 | s[2]) & 0x0FFF), out);
  }
  siFreeTable(sections);
  return found;
}

// Nothing is saved while the path has no transport.
void tvEpgCacheSave(int input) {
  if (RecordRef<Transport> t = pathTransport(input))
    epgCacheSave(input, t->frequency, t->networkId, t->transportStreamId);
}

// The cache file is named by the transport's frequency, which the path's transport gives.
void tvEpgCacheLoad(int input, int32_t, uint16_t networkId, uint16_t transportStreamId) {
  RecordRef<Transport> t = pathTransport(input);
  // The position argument is unused; the frequency is 0 when the path has no transport.
  epgCacheLoad(input, t ? t->frequency : 0, networkId, transportStreamId);
}

void tvConnectEpg() {
  epgInit();
  // A copy of the current hooks is changed, so the hooks other layers set stay in place.
  TvHooks hooks = tvHooks();
  hooks.presentFollowing = tvEpgPresentFollowing;
  hooks.epgCacheSave = tvEpgCacheSave;
  hooks.epgCacheLoad = tvEpgCacheLoad;
  tvSetHooks(hooks);
}
