/*
 * The channel search window for satellite, cable, terrestrial or IP. Its form holds mode, LNB,
 * satellite and type rows for satellite, or mode, transport and type rows for the others, with
 * level and quality bars under it except for IP. channelSearchOptions turns the form and the
 * selected satellites and transponders into SearchOptions. Both the search start
 * (channelSearchResultOpen, sometimes after a replace question) and the signal monitor use them.
 * The monitor runs as its own process and shares a SearchMonitor with the window through its stop
 * and done flags. On each step it finds the window again by serial under the GUI lock, so it ends
 * quietly once the window is gone. A window opened outside the wizard holds the on-screen manager
 * in the application state until it is destroyed.
 */
#include "app/install/channel_search.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <tuple>

#include "app/install/channel_search_result.h"
#include "app/install/installation.h"
#include "app/install/manager_window.h"
#include "app/install/record_lists.h"
#include "app/install/search_selection.h"
#include "app/install/wizard_page.h"
#include "app/osd/osd_manager.h"
#include "broadcast/scan/scanner.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/input_table.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/progress_bar.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/process.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"

namespace {

// The form and the bar cells are centred in the content area with these widths.
constexpr int32_t kFormWidth = 584, kValueX = 290, kBarCellWidth = 530;
// The monitor wakes every 100 ms and acts on every 10th wake, once a second. After a failed tune
// it waits 5000 ms, counted down 100 ms per wake (50 wakes).
constexpr int kMonitorPollMs = 100, kMonitorBarTicks = 10, kMonitorRetryMs = 5000;

// Mode values, not positions, reach SearchOptions.mode. buildForm starts the satellite list on
// index 1 (satellites).
const InputOption kSatelliteModes[] = {{nullptr, STR_SEARCH_MODE_LNB, kModeLnb},
                                       {nullptr, STR_SEARCH_MODE_SATELLITES, kModeSatellites},
                                       {nullptr, STR_SEARCH_MODE_TRANSPONDERS, kModeTransponders},
                                       {nullptr, STR_SEARCH_MODE_NETWORK, kModeNetwork},
                                       {nullptr, STR_SEARCH_MODE_NETWORK_QUICK, kModeNetworkBuilt}};
const InputOption kNetworkModes[] = {{nullptr, STR_SEARCH_MODE_FULL, kModeFull},
                                     {nullptr, STR_SEARCH_MODE_MULTIPLEX, kModeMultiplex},
                                     {nullptr, STR_SEARCH_MODE_NETWORK, kModeNetwork},
                                     {nullptr, STR_SEARCH_MODE_NETWORK_QUICK, kModeNetworkBuilt}};
const InputOption kIpModes[] = {{nullptr, STR_SEARCH_MODE_FULL, kModeFull11},
                                {nullptr, STR_SEARCH_MODE_STREAM, kModeStream}};
// The search keys in the help bar: after the row's own keys OK and EXIT; below them YELLOW on the
// satellite row and BLUE once satellites are selected.
constexpr HelpItem kHelpSearch[] = {{kHelpIcon, kCapOk, 5},
                                    {kHelpText, STR_HELP_SEARCH, 15},
                                    {kHelpIcon, kCapExit, 5},
                                    {kHelpText, STR_INST_HELP_CLOSE, 16}};
constexpr HelpItem kHelpSelect[] = {{kHelpIcon, kCapYellow, 4}, {kHelpText, STR_SEARCH_HELP_SELECT, 18}};
constexpr HelpItem kHelpTransponders[] = {{kHelpIcon, kCapBlue, 4}, {kHelpText, STR_SEARCH_HELP_TRANSPONDERS, 28}};

// The chosen value becomes SearchOptions.channelType.
const InputOption kTypes[] = {
    {nullptr, STR_SEARCH_ALL, kTypeAll}, {u"FTA", 0, kTypeFreeToAir}, {u"CAS", 0, kTypeScrambled}};

// Any kind other than cable, terrestrial or IP gets the satellite title.
int32_t titleOf(int32_t kind) {
  switch (kind) {
    case kKindCable:
      return STR_SEARCH_CABLE;
    case kKindTerrestrial:
      return STR_SEARCH_TERRESTRIAL;
    case kKindIp:
      return STR_SEARCH_IP;
    default:
      return STR_SEARCH_SATELLITE;
  }
}

// Widens byte by byte, so it only fits ASCII text such as numbers and addresses.
std::u16string ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The text of an LNB: the satellites it serves, then " (LNB n)".
std::u16string lnbText(const LNB& lnb) {
  // A satellite counts as served when either of its two lnbId slots holds this LNB's serial. The
  // number shown is the serial's low 16 bits, so serial 0x30005 shows as "5".
  std::vector<std::u16string> names;
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
    if (s->lnbId[0] == int32_t(lnb.serial) || s->lnbId[1] == int32_t(lnb.serial)) names.emplace_back(s->name.c_str());
  });
  std::u16string text = names.empty()       ? resString(STR_INST_NO_SATELLITE)
                        : names.size() == 1 ? names.front()
                                            : std::u16string(resString(STR_SEARCH_SEVERAL_SATELLITES));
  return text + u" (" + resString(STR_INST_LNB) + u" " + ascii16(std::to_string(lnb.serial & 0xFFFF)) + u")";
}

// The text of a cable, terrestrial or IP transport.
std::u16string transportText(const Transport& t, int32_t kind) {
  char buffer[32];
  if (kind == kKindIp)
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u:%u", t.frequency & 0xFF, (t.frequency >> 8) & 0xFF,
                  (t.frequency >> 16) & 0xFF, t.frequency >> 24, unsigned(t.symbolRate));
  else
    std::snprintf(buffer, sizeof buffer, "%u kHz", t.frequency);
  return ascii16(buffer);
}

// Feeds the computed satellite row: the caption is satelliteText and the value is the number
// selected. Returns 0 when the form's parent is not a search window.
int satelliteCaption(InputTable* form, int32_t, const char16_t** text, int32_t* value) {
  auto* s = object_as<ChannelSearch>(widgetParent(form));
  if (!s) return 0;
  if (text) *text = s->satelliteText.c_str();
  if (value) *value = int32_t(s->satellites.size());
  return 1;
}

// The help of the row under the cursor: its own keys (those of its kind of row) with OK and EXIT, then
// the selection keys that apply there; sent to the help bar when it changed.
void updateHelp(ChannelSearch* s) {
  // Does nothing before the form exists, as when updateSatelliteText runs early in classInit.
  if (!s->form) return;
  std::vector<HelpItem> first, second;
  const int32_t current = s->form->current;
  // The row's own keys are the last help row of its row type, up to its count or its end item.
  if (const HelpDescription* own =
          current >= 0 && current < s->form->rowCount ? formRowHelp(s->form->rows[current].record.type) : nullptr;
      own && own->rows && own->rowCount > 0) {
    const HelpRow& row = own->rows[own->rowCount - 1];
    for (int32_t i = 0; row.items && (row.count <= 0 || i < row.count) && row.items[i].type != kHelpEnd; i++)
      first.push_back(row.items[i]);
  }
  first.insert(first.end(), std::begin(kHelpSearch), std::end(kHelpSearch));
  const bool satellite = s->kind == kKindSatellite;
  // YELLOW belongs only to the satellite row of a satellite search; BLUE appears once satellites
  // are selected.
  if (satellite && current == kRowSatellite)
    second.insert(second.end(), std::begin(kHelpSelect), std::end(kHelpSelect));
  if (satellite && !s->satellites.empty())
    second.insert(second.end(), std::begin(kHelpTransponders), std::end(kHelpTransponders));
  // Whether the items shown (closed by their end item) are these.
  const auto shows = [](const std::vector<HelpItem>& held, const std::vector<HelpItem>& items) {
    const auto same = [](const HelpItem& a, const HelpItem& b) {
      return a.type == b.type && a.value == b.value && a.width == b.width;
    };
    if (held.empty() || items.empty()) return held.empty() && items.empty();
    return std::equal(items.begin(), items.end(), held.begin(), held.end() - 1, same);
  };
  // Nothing is sent while the shown buffer already holds the same two lists.
  if (s->helpShown >= 0 && shows(s->help[s->helpShown].items[0], first) &&
      shows(s->help[s->helpShown].items[1], second))
    return;
  // The buffer that is not shown is filled, so the description last given to widgetSetHelp is not
  // changed while the new one is built. An initial helpShown of -1 selects buffer 0.
  s->helpShown = s->helpShown == 0 ? 1 : 0;
  ChannelSearch::Help& next = s->help[s->helpShown];
  next.items[0] = std::move(first);
  next.items[1] = std::move(second);
  int32_t count = 0;
  // An empty list gives no help row, so the description has 0, 1 or 2 rows. Each row's count
  // leaves out its end item.
  for (std::vector<HelpItem>& items : next.items) {
    if (items.empty()) continue;
    const auto shownCount = int32_t(items.size());
    items.push_back({kHelpEnd, 0, 0});
    next.rows[count++] = HelpRow{items.data(), shownCount};
  }
  next.description = HelpDescription{next.rows, count};
  widgetSetHelp(s->form, &next.description);
}

// A single selected satellite whose record is gone shows the unknown-satellite text.
void updateSatelliteText(ChannelSearch* s) {
  if (s->satellites.empty()) {
    s->satelliteText = resString(STR_SEARCH_NONE_SELECTED);
  } else if (s->satellites.size() > 1) {
    s->satelliteText = resString(STR_SEARCH_SEVERAL_SATELLITES);
  } else {
    RecordRef<Satellite> sat = satelliteById(s->satellites.front());
    s->satelliteText = sat ? std::u16string(sat->name.c_str()) : resString(STR_SEARCH_UNKNOWN_SATELLITE);
  }
  if (s->form) widgetRedraw(s->form);
  updateHelp(s);
}

// The transports the monitor shows: those of the LNB's satellites (mode 0), of the selected
// satellites (1, 4, 8), or the selected transponders (2, 5, 9, 10, 11).
std::vector<uint32_t> monitorTransports(ChannelSearch* s) {
  // Quick network mode is monitored like satellites mode. A full search of a satellite gives no
  // transports, so the bars are set from an empty TvSignal.
  SearchOptions o = channelSearchOptions(s);
  switch (o.mode) {
    case kModeNetworkBuilt:
      o.mode = kModeSatellites;
      break;
    case kModeFull:
    case kModeFull11:
      if (s->kind == kKindSatellite) return {};
      break;
    default:
      break;
  }
  return searchTransports(o);
}

// Owned by the monitor process. The shared SearchMonitor outlives the window, and the window is
// found again only through its serial.
struct MonitorTask {
  std::shared_ptr<SearchMonitor> monitor;
  uint32_t window = 0;
};

// A search window outside the wizard keeps the on-screen manager in the application state while it
// exists; the wizard's pages run in the installation state instead.
void holdApplication(ChannelSearch* s) {
  // Marks the window as outside the wizard. It enters the application state only once;
  // classDestroy leaves it.
  s->wizard = false;
  if (s->holdsApplication) return;
  s->holdsApplication = true;
  osdEnterApplication(osdManagerPeek());
}

void setBars(ChannelSearch* s, int level, int quality) {
  searchSetCell(s->level, level);
  searchSetCell(s->quality, quality);
}

// The signal monitor: every second the next transport of those the options name is tuned, cycling
// through them (the position is kept when the options change), and its level and quality shown; after
// a failure the next try comes 5 s later.
void monitorRun(void* argument) {
  // The process owns the task from here and frees it before exiting.
  std::unique_ptr<MonitorTask> task(static_cast<MonitorTask*>(argument));
  DVBScanner* scanner = nullptr;
  {
    GuiLockGuard lock;
    // The scanner is made from the window's kind under the lock. If the window is already gone,
    // the scanner stays null and the loop never runs.
    if (auto* s = live_findAs<ChannelSearch>(task->window)) scanner = searchScanner(s->kind);
  }
  uint32_t tuned = 0;
  size_t position = 0;
  int waitMs = 0;
  for (int tick = 1; scanner && !task->monitor->stop; tick++) {
    process_sleep(kMonitorPollMs);
    if (waitMs > 0) waitMs -= kMonitorPollMs;
    // For example, after a failure the 5000 ms wait covers 50 wakes before the next second's step.
    if (tick % kMonitorBarTicks || waitMs > 0) continue;
    uint32_t want = 0;
    {
      GuiLockGuard lock;
      auto* s = live_findAs<ChannelSearch>(task->window);
      if (!s) break;
      const std::vector<uint32_t> ids = monitorTransports(s);
      // The position moves on every second and wraps by the current count, so a list that grows or
      // shrinks between steps still yields a transport.
      if (!ids.empty()) want = ids[position++ % ids.size()];
    }
    // Rechecked after the lock is released, so a stop requested meanwhile skips the tune.
    if (task->monitor->stop) break;
    // Tuning happens only on a change, so a single transport is tuned once. A failure clears
    // `tuned`, so the same transport is tuned again after the wait.
    if (want && want != tuned) {
      RecordRef<Transport> t = transportById(want);
      if (t && searchTune(scanner, t.get())) {
        tuned = want;
      } else {
        waitMs = kMonitorRetryMs;
        tuned = 0;
      }
    }
    // The bars show a signal only while the wanted transport is the tuned one.
    const TvSignal signal = want && tuned == want ? tvSignal(scanner->tuning.input) : TvSignal{};
    GuiLockGuard lock;
    auto* s = live_findAs<ChannelSearch>(task->window);
    if (!s) break;
    setBars(s, signal.level, signal.quality);
  }
  // `done` is set only after the scanner is deleted, so monitorStart on a later focus sees that
  // this run has ended.
  object_delete(scanner);
  task->monitor->done = true;
  task.reset();
  process_exit();
}

// Each start gets a new SearchMonitor, so a stopped run keeps its own flags. If the process cannot
// be created, `done` is set so the next focus tries again.
void monitorStart(ChannelSearch* s) {
  s->monitor = std::make_shared<SearchMonitor>();
  auto* task = new MonitorTask{s->monitor, s->serial};
  if (process_create(monitorRun, task, 0, 16384, "appChannelSearchMonitor") < 0) {
    delete task;
    s->monitor->done = true;
  }
}

void monitorStop(ChannelSearch* s) {
  // Only requests the stop; the monitor sees it on its next 100 ms wake.
  if (s->monitor) s->monitor->stop = true;
}

void replaceAnswered(MessagePrompt*, int32_t answer, void* tag) {
  // The tag carries the window's serial because the window may be gone before the answer. Answer 0
  // is passed on in the same place where channelSearchStart passes searchReplacesAtOnce.
  auto* s = live_findAs<ChannelSearch>(uint32_t(reinterpret_cast<uintptr_t>(tag)));
  if (!s) return;
  monitorStop(s);
  channelSearchResultOpen(s, channelSearchOptions(s), answer == 0, s->monitor);
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* s = static_cast<ChannelSearch*>(self);
  // The first focus of a window made with searchAtOnce posts a start event carrying its serial, so
  // the search begins after the focus change has been handled.
  if (event->kind == kEventFocus && event->p[0] == kFocusGained && s->searchAtOnce) {
    // Started from the event queue, once the window has taken the focus.
    s->searchAtOnce = false;
    EventPayload p;
    p.word[0] = intptr_t(s->serial);
    eventPost(nullptr, kAppSearchStart, &p);
  }
  // Help that the form sends for its row is replaced by the combined help. The window's own
  // descriptions pass through.
  if (event->kind == kEventHelp && event->p[0] != intptr_t(&s->help[0].description) &&
      event->p[0] != intptr_t(&s->help[1].description)) {
    // The form's help of its row comes with the search keys of that row.
    updateHelp(s);
    return 1;
  }
  if (event->kind == kAppSearchStart) {
    // Start events for other search windows are left to them.
    if (event->p[0] != intptr_t(s->serial)) return 0;
    channelSearchStart(s, false);
    return 1;
  }
  // The monitor restarts on each focus gain when none is running.
  if (event->kind == kEventFocus && event->p[0] == kFocusGained && (!s->monitor || s->monitor->done)) monitorStart(s);
  if (event->kind == kEventClosePopUps) {
    channelSearchClose(s, 0);
    // Returns 0 so the close event also reaches other listeners.
    return 0;
  }
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) {
    const int taken = containerHandleEvent(self, event);
    if (event->kind == kEventFocus) updateHelp(s);
    return taken;
  }
  // OK starts the search without asking, GREEN asks before replacing, YELLOW opens the satellite
  // selection and BLUE the transponder selection. These keys are taken even where they do nothing.
  switch (event->p[0]) {
    case kKeyOk:
      channelSearchStart(s, false);
      return 1;
    case kKeyColour2:
      channelSearchStart(s, true);
      return 1;
    case kKeyColour3:
      if (s->kind == kKindSatellite && s->form->current == kRowSatellite) satelliteSelectionOpen(s);
      return 1;
    case kKeyColour4:
      if (s->kind == kKindSatellite && !s->satellites.empty()) transponderSelectionOpen(s);
      return 1;
    case kKeyBack:
      channelSearchClose(s, kWizardBack);
      return 1;
    case kKeyExit:
    case kKeyMenu:
      // In the wizard EXIT on a search goes on to the next page.
      channelSearchClose(s, kWizardNext);
      return 1;
    default: {
      const int taken = containerHandleEvent(self, event);
      updateHelp(s);  // the cursor may have moved to another row
      return taken;
    }
  }
}

bool buildForm(ChannelSearch* s) {
  std::vector<InputOption> lnbOptions;
  std::vector<std::u16string> texts;  // the option texts while the form copies them
  InputRowRecord rows[4];
  int32_t count = 0;
  InputOptionData modes, lnbs, types{3, 0, kTypes}, transports;
  InputComputedData satellites{1, 0, satelliteCaption};
  if (s->kind == kKindSatellite) {
    modes = {int32_t(std::size(kSatelliteModes)), 1, kSatelliteModes};
    consumeRecords<LNB>(Records<LNB>::list(), [&](LNB* l) {
      // Only LNBs of TV control's main input are offered. The option value is the LNB's index in
      // s->lnbs, resolved by channelSearchOptions.
      if (int(l->creation) != tvMainInput()) return;
      s->lnbs.push_back(int32_t(l->serial));
      texts.push_back(lnbText(*l));
    });
    for (size_t i = 0; i < s->lnbs.size(); i++) lnbOptions.push_back({texts[i].c_str(), 0, int32_t(i)});
    lnbs = {int32_t(lnbOptions.size()), 0, lnbOptions.data()};
    rows[count++] = {kLabelText, STR_SEARCH_ROW_MODE, nullptr, kRowOptions, &modes};
    rows[count++] = {kLabelText, STR_SEARCH_ROW_LNB, nullptr, kRowOptions, &lnbs};
    rows[count++] = {kLabelText, STR_SEARCH_ROW_SATELLITE, nullptr, kRowComputed, &satellites};
  } else {
    modes = s->kind == kKindIp ? InputOptionData{2, 0, kIpModes}
                               : InputOptionData{int32_t(std::size(kNetworkModes)), 0, kNetworkModes};
    // "All" is option 0 and transports follow from 1, which is why channelSearchOptions subtracts
    // 1.
    texts.push_back(resString(STR_SEARCH_ALL));
    consumeRecords<Transport>(Records<Transport>::list(), [&](Transport* t) {
      // Only transports of this kind's delivery satellite are listed.
      if (t->satelliteId != searchDeliverySatellite(s->kind)) return;
      s->transports.push_back(t->serial);
      texts.push_back(transportText(*t, s->kind));
    });
    // Pointers are taken only after every text has been pushed, since pushing may move earlier
    // strings.
    for (size_t i = 0; i < texts.size(); i++) lnbOptions.push_back({texts[i].c_str(), 0, int32_t(i)});
    transports = {int32_t(lnbOptions.size()), 0, lnbOptions.data()};
    rows[count++] = {kLabelText, STR_SEARCH_ROW_MODE, nullptr, kRowOptions, &modes};
    rows[count++] = {kLabelText, STR_SEARCH_ROW_TRANSPORT, nullptr, kRowOptions, &transports};
  }
  rows[count++] = {kLabelText, STR_SEARCH_ROW_TYPE, nullptr, kRowOptions, &types};
  // Option texts are read while drawing: the window keeps its own copies.
  InputTableRecord r;
  r.rowCount = count;
  r.rows = rows;
  r.width = kFormWidth;
  r.valueX = kValueX;
  // The form copies the option records; the texts in those copies are repointed to window-owned
  // strings below.
  if (!(s->form = formNew(&r))) return false;
  for (int32_t row = 0; row < count; row++)
    if (s->form->rows[row].record.type == kRowOptions)
      for (int32_t i = 0; i < s->form->rows[row].options.count; i++)
        if (const char16_t* text = s->form->rows[row].optionCopy[i].text) {
          s->optionTexts.emplace_back(text);
          s->form->rows[row].optionCopy[i].text = s->optionTexts.back().c_str();
        }
  return true;
}

}  // namespace

int ChannelSearch::classInit(Object* self, void* argument) {
  const auto* caller = static_cast<const SearchCaller*>(argument);
  // Without a caller or kind, the installation's search kind for this product is used; any other
  // kind fails init.
  const int32_t kind = caller && caller->kind ? caller->kind : installationSearchKind(kInstallSearch, productVariant());
  if (kind != kKindSatellite && kind != kKindCable && kind != kKindTerrestrial && kind != kKindIp) return 0;
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* s = static_cast<ChannelSearch*>(self);
  s->kind = kind;
  // channelSearchNew always passes a caller, so it clears this flag itself through
  // holdApplication.
  s->wizard = caller != nullptr;
  s->handleEvent = handleKeys;
  // Every satellite is selected at the start: the search covers the whole sky the dish sees.
  if (kind == kKindSatellite)
    consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* sat) {
      // Only satellites that use satellite delivery are selected.
      if (deliveryOf(sat->serial) == DeliverySystem::satellite) s->satellites.push_back(sat->serial);
    });
  // The form does not exist yet, so this only sets the text; the redraw and the help wait.
  updateSatelliteText(s);
  if (!(s->title = titleNew(titleOf(kind))) || !buildForm(s)) return 0;
  const Rect content = appContentRect(s);
  widgetResize(s->title, content.width, -1);
  containerAddChild(s, s->title, content.x, content.y);
  int32_t y = content.y + titleHeight(s->title) + 8;
  // The form is taken off the desktop before it is added to this window.
  containerRemoveChild(desktopGet(), s->form);
  // Centred: a content width of 1000 places it 208 pixels in.
  containerAddChild(s, s->form, content.x + (content.width - kFormWidth) / 2, y);
  y += widgetRect(s->form).height + 24;
  if (kind != kKindIp) {
    // Level runs 0..255 and quality 0..100. IP searches get no bars, and searchSetCell ignores
    // their null cells.
    for (auto [cell, caption, max] :
         {std::tuple{&s->level, STR_LEVEL, 255}, std::tuple{&s->quality, STR_QUALITY, 100}}) {
      if (!(*cell = progressCellNew())) return 0;
      cellSetCaption(*cell, caption);
      barSetRange(cellBar(*cell), 0, max);
      widgetResize(*cell, kBarCellWidth, kCellHeight);
      containerAddChild(s, *cell, content.x + (content.width - kBarCellWidth) / 2, y);
      y += kCellHeight + 8;
    }
  }
  containerSetFocusChild(s, s->form);
  if (!caller) holdApplication(s);
  return 1;
}

void ChannelSearch::classDestroy(Object* self) {
  auto* s = static_cast<ChannelSearch*>(self);
  // Only flags the monitor; it finds the window gone and ends by itself.
  monitorStop(s);
  widgetDestroy(s->form);
  widgetDestroy(s->title);
  widgetDestroy(s->level);
  widgetDestroy(s->quality);
  s->form = nullptr;
  s->title = nullptr;
  s->level = s->quality = nullptr;
  if (s->holdsApplication) osdLeaveApplication(osdManagerPeek(), 1);
  s->holdsApplication = false;
}

std::string ChannelSearch::shownText() const { return form ? form->shownText() : std::string(); }

DVBScanner* searchScanner(int32_t kind) {
  DVBScanner* scanner = scannerCreate();
  // A satellite search, or a kind that TV control's main input already receives, keeps the
  // scanner's own tuning. Otherwise the first input of that kind is used, and the tuning is left
  // unchanged when there is none.
  if (!scanner || kind == kKindSatellite || tunerInputType(tvMainInput()) == kind) return scanner;
  // TV control's main path cannot receive this delivery system: the scanner tunes an input of its
  // type itself, when the product has one.
  for (int input = 0; input < tunerInputCount(); input++)
    if (tunerInputType(input) == kind) {
      scanner->tuning = ScanTuning{};
      scanner->tuning.input = input;
      break;
    }
  return scanner;
}

bool searchTune(DVBScanner* scanner, const Transport* transport) {
  if (!scanner || !transport) return false;
  const ScanTuning& t = scanner->tuning;
  // Tunes through the scanner's callback when it has one, otherwise as a stream file on its input.
  return t.tune ? t.tune(transport, t.user) : scanTuneStreamFile(transport, t.input);
}

void searchSetCell(ProgressCell* cell, int32_t value) {
  // Redraws only when the value changed and was accepted; a null cell is ignored.
  if (cell && barValue(cellBar(cell)) != value && barSetValue(cellBar(cell), value)) widgetRedraw(cell);
}

ChannelSearch* channelSearchNew(int32_t kind, const SearchCaller* caller) {
  // A null caller becomes one with this kind, so classInit always sees a caller. A kind of 0 still
  // falls back to the installation's kind.
  SearchCaller own{kind, 0};
  ChannelSearch* s = object_create<ChannelSearch>(const_cast<SearchCaller*>(caller ? caller : &own));
  if (s && !caller) holdApplication(s);
  return s;
}

bool channelSearchOpen(int32_t kind) {
  ChannelSearch* s = channelSearchNew(kind, nullptr);
  return s && desktopShowAndFocus(desktopGet(), s);
}

SearchOptions channelSearchOptions(ChannelSearch* s) {
  SearchOptions o;
  o.kind = s->kind;
  int32_t value = 0;
  // The transport and type rows are read by position: transport value 0 selects every listed
  // transport, and value 2 selects s->transports[1]. The type is the last row for non-satellite
  // kinds.
  formRowValue(s->form, kRowMode, &value);
  o.mode = value;
  if (s->kind == kKindSatellite) {
    formRowValue(s->form, kRowLnb, &value);
    // An LNB index out of range gives lnbId -1.
    o.lnbId = value >= 0 && value < int32_t(s->lnbs.size()) ? s->lnbs[size_t(value)] : -1;
    o.satellites = s->satellites;
    o.transponders = s->transponders;
    formRowValue(s->form, kRowType, &value);
  } else {
    o.satellites = {searchDeliverySatellite(s->kind)};
    formRowValue(s->form, kRowTransport, &value);
    if (value > 0 && value <= int32_t(s->transports.size()))
      o.transponders = {s->transports[size_t(value - 1)]};
    else
      o.transponders = s->transports;
    formRowValue(s->form, s->form->rowCount - 1, &value);
  }
  o.channelType = value;
  return o;
}

bool channelSearchStart(ChannelSearch* s, bool ask) {
  const SearchOptions o = channelSearchOptions(s);
  if (!searchOptionsValid(o)) {
    managerNotice(STR_SEARCH_INVALID);
    return false;
  }
  const bool channelsExist = Records<Channel>::count() > 0;
  // Without asking, or when the mode replaces at once anyway, the result window opens at once.
  // Otherwise a yes/no prompt tagged with the window's serial decides.
  if (!ask || searchReplacesAtOnce(o.mode, channelsExist)) {
    monitorStop(s);
    return channelSearchResultOpen(s, o, searchReplacesAtOnce(o.mode, channelsExist), s->monitor) != nullptr;
  }
  PromptRecord r;
  r.text = resString(STR_SEARCH_REPLACE);
  r.type = kPromptYesNoRed;
  r.callback = replaceAnswered;
  r.userData = reinterpret_cast<void*>(uintptr_t(s->serial));
  MessagePrompt* p = promptCreate(&r, 0);
  if (!p) return false;
  widgetMove(p, widgetRect(p).x, kSearchPromptY);
  return desktopShowAndFocus(desktopGet(), p);
}

// A transponder is kept only while its record exists and its satellite is still selected.
void channelSearchSetSatellites(ChannelSearch* s, std::vector<uint32_t> ids) {
  s->satellites = std::move(ids);
  // Transponders of satellites no longer selected go.
  std::vector<uint32_t> kept;
  for (uint32_t t : s->transponders) {
    RecordRef<Transport> tr = transportById(t);
    if (tr && std::find(s->satellites.begin(), s->satellites.end(), tr->satelliteId) != s->satellites.end())
      kept.push_back(t);
  }
  s->transponders = kept;
  updateSatelliteText(s);
}

// Stored as given, without checking them against the selected satellites.
void channelSearchSetTransponders(ChannelSearch* s, std::vector<uint32_t> ids) { s->transponders = std::move(ids); }

void channelSearchClose(ChannelSearch* s, int32_t wizardKind) {
  // The page test runs before managerClose. A wizardKind of 0 posts nothing.
  const bool page = wizardIsPage(s);
  monitorStop(s);
  managerClose(s);
  if (page && wizardKind) wizardPost(wizardKind);
}
