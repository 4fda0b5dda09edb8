/*
 * Fills a channel's present and following events for the bar, from a source a test installed or
 * else from the EPG sections TV control walks for the input. Both slots are reset before either is
 * asked, so one not found stays invalid.
 */
#include "app/channelbar/bar_events.h"

#include "broadcast/epg/epg_table.h"
#include "broadcast/tv/tv_epg.h"
#include "store/channels/records.h"

namespace {

BarEventSource g_source = nullptr;

// The non-capturing lambda serves as a plain callback with out as its user pointer; which is 0 for
// present, 1 for following.
int fromSections(const Channel* channel, int input, BarEvent out[2]) {
  return tvEpgForEachPresentFollowing(
      channel, input,
      [](int which, const EpgEvent& e, void* user) {
        BarEvent& b = static_cast<BarEvent*>(user)[which];
        b.valid = true;
        b.title.assign(e.title.begin(), e.title.end());
        b.text.assign(e.text.begin(), e.text.end());
        // The extended text is joined after a newline only when a short text precedes it.
        if (!e.extended.empty())
          b.text += (b.text.empty() ? u"" : u"\n") + BarText(e.extended.begin(), e.extended.end());
        b.start = e.start;
        b.duration = e.duration;
      },
      out);
}

}  // namespace

void barSetEventSource(BarEventSource source) { g_source = source; }

int barFetchEvents(const Channel* channel, int input, BarEvent out[2]) {
  if (!out) return 0;
  out[0] = BarEvent{};
  out[1] = BarEvent{};
  if (!channel) return 0;
  // The count returned is whatever the chosen source reports.
  return g_source ? g_source(channel, input, out) : fromSections(channel, input, out);
}
