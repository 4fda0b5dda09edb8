/*
 * Drives and inspects the viewing screens for scripts: channel bars of each style, the volume
 * display, signal information, the channel list and the linked-services list. viewing_open opens
 * one of these by name under the toolkit lock. It keeps the serial of the bar it showed last and
 * of each bar it made per style, and looks bars up by serial through live_findAs. When a serial
 * finds nothing, the code falls back to the manager's bar or makes a new one. The dump section and
 * every condition take the same lock and read the bar opened last or the manager's own bar, the
 * OSD manager's recording state and the desktop's children.
 */
#include "viewing_steps.h"

#include <string>

#include "app/channelbar/channel_bar.h"
#include "app/channelbar/channel_list.h"
#include "app/channelbar/channelbar_register.h"
#include "app/channelbar/link_dialog.h"
#include "app/channelbar/satellite_info.h"
#include "app/channelbar/status_box.h"
#include "app/channelbar/volume_control.h"
#include "app/osd/osd_manager.h"
#include "app/viewing/dvr_state.h"
#include "app/viewing/mosaic_dialog.h"
#include "app/viewing/view_actions.h"
#include "broadcast/tv/tv_control.h"
#include "conditions.h"
#include "dump.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table.h"
#include "gui/windows/message_prompt.h"
#include "runtime/text/utf8.h"

namespace {

// Bars of the styles the configuration does not give, made for scripts.
uint32_t g_styleBars[kBarStyleLast + 1] = {kNoSerial, kNoSerial, kNoSerial, kNoSerial, kNoSerial};
// The serial of the bar viewing_open showed last; kNoSerial until then.
uint32_t g_shownBar = kNoSerial;

// The configured style is the manager's own bar. Any other style reuses its bar while the serial
// still finds one, and otherwise makes a new bar and remembers it; a failed channelBarNew stores
// kNoSerial.
ChannelBar* barOfStyle(int style) {
  if (style == kBarStyleConfigured) return channelBarInstance();
  if (auto* bar = live_findAs<ChannelBar>(g_styleBars[style])) return bar;
  ChannelBar* bar = channelBarNew(style);
  g_styleBars[style] = bar ? bar->serial : kNoSerial;
  return bar;
}

// Falls back to the manager's bar when no bar was opened or the one opened last is no longer
// found.
ChannelBar* shownBar() {
  auto* bar = live_findAs<ChannelBar>(g_shownBar);
  return bar ? bar : channelBarInstance();
}

// The first desktop child that is a ChannelList; null when none is open.
ChannelList* openList() {
  Desktop* d = desktopGet();
  for (uint32_t serial : containerChildSerials(d))
    if (auto* list = live_findAs<ChannelList>(serial)) return list;
  return nullptr;
}

std::string num(long long v) { return std::to_string(v); }

// The event's title as JSON; null when the bar has no such event.
std::string eventTitle(const BarEvent& e) {
  // An event without valid data is written as null rather than an empty title.
  if (!e.valid) return "null";
  // Copied into a u16string to get a terminated buffer for the UTF-8 conversion.
  const std::u16string title(e.title.begin(), e.title.end());
  return jsonString(wstr_toUtf8String(title.c_str()));
}

void section(std::string* out) {
  // Held for the whole section, so the bar, its dialogs, the volume control and the OSD state are
  // all read under the toolkit lock.
  GuiLockGuard lock;
  ChannelBar* bar = shownBar();
  *out += "{\"bar\": ";
  if (bar) {
    *out += "{\"shown\": " + num(widgetIsShown(bar)) + ", \"style\": " + num(bar->style) +
            ", \"extended\": " + num(bar->extended) + ", \"timeout\": " + num(bar->timeout) +
            ", \"present\": " + num(bar->events[0].valid) + ", \"channel\": " + num(bar->channelId) +
            ", \"now\": " + eventTitle(bar->events[0]) + ", \"next\": " + eventTitle(bar->events[1]) +
            ", \"text\": " + jsonString(bar->shownText()) + ", \"icons\": [";
    std::string icons;
    // Icon ids joined by commas, with none before the first.
    for (int32_t id : channelBarIcons(bar)) icons += (icons.empty() ? "" : ", ") + num(id);
    *out += icons + "]";
    // The status and link-mark dialogs are written only while shown; otherwise null.
    RecordStatusDialog* status = channelBarStatus(bar);
    *out += ", \"status\": " + (status && widgetIsShown(status) ? jsonString(status->shownText()) : "null");
    CIMosaicLinkDialog* mark = channelBarLinkMark(bar);
    *out += ", \"linkMark\": " + (mark && widgetIsShown(mark) ? jsonString(mark->shownText()) : "null");
    *out += ", \"mosaic\": " + num(bar->mosaic) + ", \"cells\": " + num(bar->cells.count) +
            ", \"cellCursor\": " + num(bar->cellCursor) + "}";
  } else {
    *out += "null";
  }
  // A missing volume control is written as not shown, with an empty text.
  VolumeControl* v = volumeControlInstance();
  *out += ", \"volume\": {\"shown\": " + num(v && widgetIsShown(v)) +
          ", \"text\": " + jsonString(v ? v->shownText() : "") + "}, ";
  *out += "\"jump\": ";
  OSDManager* m = osdManagerPeek();
  // A null manager, or a DVR slot that object_as does not give as a DVROSDState, leaves the jump
  // entry null.
  auto* dvr = m ? object_as<DVROSDState>(m->states[OSD_STATE_DVR]) : nullptr;
  if (auto* jump = dvr ? live_findAs<MessagePrompt>(dvr->jumpWindow) : nullptr)
    *out += "{\"shown\": " + num(widgetIsShown(jump)) + ", \"text\": " + jsonString(jump->shownText()) + "}";
  else
    *out += "null";
  *out += ", \"links\": ";
  CIMosaicLinkDialog* links = linkListOpened();
  *out += links ? jsonString(links->shownText()) : "null";
  *out += ", \"list\": ";
  // The list entry gives its original field, the id of its table's cursor row and its shown text.
  if (ChannelList* list = openList())
    *out += "{\"original\": " + num(list->original) + ", \"cursorId\": " + num(tableCursorId(list->table)) +
            ", \"text\": " + jsonString(list->shownText()) + "}";
  else
    *out += "null";
  *out += "}";
}

bool flagArg(const Args& args, std::string* error, bool* want) {
  // Only the exact strings 0 and 1 are accepted.
  if (args[0] != "0" && args[0] != "1") return *error = "expected 0 or 1", false;
  *want = args[0] == "1";
  return true;
}

bool barShown(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  ChannelBar* bar = shownBar();
  // A missing bar counts as not shown, so 0 holds when there is no bar.
  return (bar && widgetIsShown(bar)) == want;
}

bool volumeShown(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  VolumeControl* v = volumeControlInstance();
  return (v && widgetIsShown(v)) == want;
}

bool listOpen(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  // Holds for 1 when any desktop child is a ChannelList.
  return (openList() != nullptr) == want;
}

// The manager's bar shows the channel on air, the one numbered N, and its change is done.
bool barOn(const Args& args, std::string* error) {
  long long number = 0;
  if (args.size() != 1 || !parseInt(args[0], &number)) return *error = "usage: bar-on NUMBER", false;
  GuiLockGuard lock;
  ChannelBar* bar = channelBarInstance();
  RecordRef<Channel> c = tvCurrentChannel();
  // Every part must hold: the manager's bar is shown, the current channel has number N, the bar
  // carries that channel's serial and no change is in progress.
  return bar && widgetIsShown(bar) && c && c->number == number && bar->channelId == c->serial && !tvChanging();
}

// The manager's bar holds the present event of the channel on air, or has hidden after its time-out
// without one.
bool barEvents(const Args&, std::string*) {
  GuiLockGuard lock;
  ChannelBar* bar = channelBarInstance();
  // Holds when the bar is hidden or has a valid present event; a missing bar fails.
  return bar && (!widgetIsShown(bar) || bar->events[0].valid);
}

// The bar opened last has the present event of the channel on air (it asks again while shown).
bool barPresent(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  ChannelBar* bar = shownBar();
  // A missing bar counts as having no present event, so 0 holds.
  return (bar && bar->events[0].valid) == want;
}

// The text area of the bar opened last shows the present event (1) or the following one (0).
bool barPresentShown(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  ChannelBar* bar = shownBar();
  // Unlike bar-present, a missing bar fails for both 0 and 1, as in bar-extended.
  return bar && (bar->nowNext != 0) == want;
}

bool barExtended(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  ChannelBar* bar = shownBar();
  return bar && (bar->extended != 0) == want;
}

// The recording state's jump window shows.
bool jumpShown(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  auto* dvr = m ? object_as<DVROSDState>(m->states[OSD_STATE_DVR]) : nullptr;
  // Follows the recording state's jump window by serial; a serial that no longer finds a window
  // counts as not shown.
  auto* jump = dvr ? live_findAs<MessagePrompt>(dvr->jumpWindow) : nullptr;
  return (jump && widgetIsShown(jump)) == want;
}

bool signalOpen(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  bool open = false;
  // Checks desktop children for a SatelliteInfo, and stops looking up children once one is found.
  for (uint32_t serial : containerChildSerials(desktopGet())) open = open || live_findAs<SatelliteInfo>(serial);
  return open == want;
}

// The manager's bar shows the linked-service mark.
bool linkMark(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  CIMosaicLinkDialog* mark = channelBarLinkMark(channelBarInstance());
  return (mark && widgetIsShown(mark)) == want;
}

bool linksOpen(const Args& args, std::string* error) {
  bool want = false;
  if (!flagArg(args, error, &want)) return false;
  GuiLockGuard lock;
  // Any list that linkListOpened returns counts as open.
  return (linkListOpened() != nullptr) == want;
}

// The manager's bar lists the cells of the mosaic on air, N of them.
bool barCells(const Args& args, std::string* error) {
  long long count = 0;
  if (args.size() != 1 || !parseInt(args[0], &count)) return *error = "usage: bar-cells COUNT", false;
  GuiLockGuard lock;
  ChannelBar* bar = channelBarInstance();
  // Needs the manager's bar shown with its mosaic flag set, so a matching count on a bar without a
  // mosaic still fails.
  return bar && widgetIsShown(bar) && bar->mosaic && bar->cells.count == count;
}

// The live mosaic has gone through its cells ROUNDS times.
bool mosaicRoundsDone(const Args& args, std::string* error) {
  long long rounds = 0;
  if (args.size() != 1 || !parseInt(args[0], &rounds)) return *error = "usage: mosaic-rounds ROUNDS", false;
  GuiLockGuard lock;
  // At least ROUNDS: more rounds than asked for still hold.
  return mosaicRounds(mosaicOpened()) >= rounds;
}

std::string report() {
  std::string out;
  section(&out);
  return "viewing: " + out + "\n";
}

}  // namespace

// The same names, in the same order, as viewing_knows accepts.
const char* viewing_names() { return "bar, bar1, bar2, bar3, bar4, volume, signal, list, links"; }

bool viewing_knows(const std::string& what) {
  for (const char* name : {"bar", "bar1", "bar2", "bar3", "bar4", "volume", "signal", "list", "links"})
    if (what == name) return true;
  return false;
}

bool viewing_open(const std::string& what) {
  eventManagerGet();
  GuiLockGuard lock;
  // Names starting with bar: plain bar is the configured style, and barN takes the digit N as the
  // style, so bar3 gives style 3.
  if (what.rfind("bar", 0) == 0) {
    // Only the one character after bar is read as the style.
    const int style = what == "bar" ? kBarStyleConfigured : what[3] - '0';
    // One bar at a time: a bar of another style goes first.
    if (auto* shown = live_findAs<ChannelBar>(g_shownBar); shown && shown->style != style) channelBarHide(shown);
    ChannelBar* bar = barOfStyle(style);
    if (!bar) return false;
    // Remembered before showing, so the dump and the conditions follow this bar even when it ends
    // up hidden.
    g_shownBar = bar->serial;
    // Success is judged by whether the bar is shown afterwards.
    channelBarShow(bar, 0, 0);
    return widgetIsShown(bar);
  }
  if (what == "volume") {
    VolumeControl* v = volumeControlInstance();
    // The control is refreshed, then judged by whether it exists and is shown.
    volumeControlRefresh(v);
    return v && widgetIsShown(v);
  }
  if (what == "signal") return satelliteInfoOpen() != nullptr;
  if (what == "list") return channelListOpen() != nullptr;
  if (what == "links") {
    // The list of the channel's linked services, even of one (the red key goes straight to a single
    // one), opened as the red key opens it: the bar and its mark go first.
    LinkedService links[kLinkedServicesMax];
    // Opens nothing and fails when the count of linked services on air is zero or less.
    const int n = linkedServicesOnAir(links, kLinkedServicesMax);
    if (n <= 0) return false;
    // Without an OSD manager the step before the screen is skipped, and the list still opens.
    if (OSDManager* m = osdManagerPeek()) viewBeforeScreen(m);
    return linkListOpen(links, n) != nullptr;
  }
  return false;
}

// Every condition shares report: the whole viewing section, prefixed and ended by a line end.
void viewing_register() {
  remote_addDumpSection("viewing", section);
  remote_addCondition("bar-shown", "bar-shown 0|1: the channel bar opened last is shown", 1, barShown, report);
  remote_addCondition("bar-on", "bar-on NUMBER: the manager's channel bar shows channel NUMBER, which is on air", 1,
                      barOn, report);
  remote_addCondition(
      "bar-events",
      "bar-events: the manager's channel bar has the present event, or hid after its time-out without one", 0,
      barEvents, report);
  remote_addCondition("bar-cells", "bar-cells COUNT: the manager's channel bar lists COUNT cells of the mosaic on air",
                      1, barCells, report);
  remote_addCondition("mosaic-rounds", "mosaic-rounds ROUNDS: the live mosaic has taken its cells ROUNDS times", 1,
                      mosaicRoundsDone, report);
  remote_addCondition("bar-present", "bar-present 0|1: the channel bar holds the present event", 1, barPresent, report);
  remote_addCondition("bar-shows-present", "bar-shows-present 0|1: the bar's text area shows the present event", 1,
                      barPresentShown, report);
  remote_addCondition("bar-extended", "bar-extended 0|1: the bar shows its long-text page", 1, barExtended, report);
  remote_addCondition("jump-shown", "jump-shown 0|1: the jump window of the recording state shows", 1, jumpShown,
                      report);
  remote_addCondition("signal-open", "signal-open 0|1: the signal information is open", 1, signalOpen, report);
  remote_addCondition("volume-shown", "volume-shown 0|1: the volume display is shown", 1, volumeShown, report);
  remote_addCondition("list-open", "list-open 0|1: a channel list is open", 1, listOpen, report);
  remote_addCondition("link-mark", "link-mark 0|1: the manager's channel bar shows the linked-service mark", 1,
                      linkMark, report);
  remote_addCondition("links-open", "links-open 0|1: the list of linked services is open", 1, linksOpen, report);
}
