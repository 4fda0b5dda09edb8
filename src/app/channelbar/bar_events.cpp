#include "app/channelbar/bar_events.h"

#include "broadcast/epg/epg_table.h"
#include "broadcast/si/si_manager.h"
#include "store/channels/records.h"

namespace {

BarEventSource g_source = nullptr;

struct Found {
  uint16_t serviceId;
  EpgService service;
  bool found = false;
};

int fromSections(const Channel* channel, int input, BarEvent out[2]) {
  SiTable* sections = siGetEitPf(channel->serviceId, input);
  if (!sections) return 0;
  int n = 0;
  if (EpgTable* table = epgTable_new()) {
    epgTable_addSections(table, sections);
    // The sections are those of the transport stream on the input: the service id alone finds it.
    Found f{channel->serviceId, {}};
    epgTable_forEachService(
        table,
        [](EpgService s, void* user) {
          auto* f = static_cast<Found*>(user);
          if (!f->found && s.sid == f->serviceId) f->service = s, f->found = true;
        },
        &f);
    for (int which = 0; f.found && which < 2; ++which)
      if (const EpgEvent* e = epgTable_presentFollowing(table, f.service, which)) {
        BarEvent& b = out[which];
        b.valid = true;
        b.title.assign(e->title.begin(), e->title.end());
        b.text.assign(e->text.begin(), e->text.end());
        if (!e->extended.empty()) b.text += (b.text.empty() ? u"" : u"\n") + BarText(e->extended.begin(), e->extended.end());
        b.start = e->start;
        b.duration = e->duration;
        n++;
      }
    epgTable_delete(table);
  }
  siFreeTable(sections);
  return n;
}

}  // namespace

void barSetEventSource(BarEventSource source) { g_source = source; }

int barFetchEvents(const Channel* channel, int input, BarEvent out[2]) {
  if (!out) return 0;
  out[0] = BarEvent{};
  out[1] = BarEvent{};
  if (!channel) return 0;
  return g_source ? g_source(channel, input, out) : fromSections(channel, input, out);
}
