/*
 * The result window of a channel search and the task that fills it. channelSearchResultOpen shows
 * the window and posts it kAppSearchStart, and the handler's start builds a SearchRun with the
 * transport list and spawns searchTask. The task waits for the signal monitor, then calls
 * searchStep once per transport: tune, read the signal, and scan one transport, walk its network
 * or read a built network. Kept channels go into run.pending, and each change posts
 * kAppChannelSearch to the window by serial. On the event task, update moves pending into the two
 * tables, and once the run has finished it asks whether to save.
 */
#include "app/install/channel_search_result.h"

#include <algorithm>
#include <tuple>

#include "app/channelbar/chman_provider.h"
#include "app/install/installation.h"
#include "app/install/manager_window.h"
#include "app/install/wizard_page.h"
#include "broadcast/scan/scanner.h"
#include "broadcast/scan/si_loops.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_control.h"
#include "devices/flash/flash_store.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/progress_bar.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/process.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/containers/list.h"

namespace {

constexpr int32_t kTableRows = 7, kRowHeight = 30, kBarCellWidth = 530;
// The task polls the monitor every 10 ms for at most kMonitorWaitMs. The PAT is read up to
// kPatTries times, kPatStepMs apart, so for at most 2000 ms.
constexpr int kRetryMs = 500, kMonitorWaitMs = 10000, kPatTries = 10, kPatStepMs = 200;

// One layout serves both tables: the name, a scrambled image and the delete mark that toggleMark
// flips.
const TableColumn kColumns[] = {{200, kAlignStart, kAlignCentre, kCellText, kChManName},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManScrambled},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManDelete}};
const TableHeader kTvHeaders[] = {{kHeaderString, STR_SEARCH_TV_FOUND}, {kHeaderString, 0}, {kHeaderString, 0}};
const TableHeader kRadioHeaders[] = {{kHeaderString, STR_SEARCH_RADIO_FOUND}, {kHeaderString, 0}, {kHeaderString, 0}};

// Events for a result window go to the Desktop naming the window's serial: the top-level windows
// are offered them, and only that window takes them.
void postTo(uint32_t window, int32_t kind) {
  EventPayload p;
  p.word[0] = intptr_t(window);
  eventPost(nullptr, kind, &p);
}

// --- the task ---

// Tells the window (if it is still there) that something changed.
void tellWindow(SearchRun& run) {
  // The lookup and the post happen under one toolkit lock, so the window cannot go between them.
  // Callers never hold run.lock here.
  GuiLockGuard lock;
  if (live_findAs<ChannelSearchResult>(run.window)) postTo(run.window, kAppChannelSearch);
}

// The scanner's callback for each channel found. A null channel posts nothing. A channel the type
// filter rejects is deleted here. A kept one is owned by the run while in pending, until update
// takes it. A nonzero return reports the abort to the scanner.
int channelFound(Channel* channel, void* user) {
  auto& run = *static_cast<SearchRun*>(user);
  if (!channel) return 0;
  if (!searchKeeps(run.options.channelType, *channel)) {
    object_delete(channel);
  } else {
    std::lock_guard<std::mutex> hold(run.lock);
    run.pending.push_back(channel);
  }
  tellWindow(run);
  return run.aborted ? 1 : 0;
}

// Capped at 99, so only searchStep's last step or the task's end show 100. For example, step 3 of
// 4 gives 75, and step 4 of 4 gives min(99, 100) = 99. A total of 0 leaves the figure as it was.
// Here, unlike channelFound, 1 means go on.
int networkProgress(void* user, int step, int total) {
  auto& run = *static_cast<SearchRun*>(user);
  if (total > 0) run.progress = std::min(99, step * 100 / total);
  tellWindow(run);
  return run.aborted ? 0 : 1;
}

// A walk's figures are ignored: progress for the network search comes from searchStep alone.
int walkProgress(void* user, int, int) { return static_cast<SearchRun*>(user)->aborted ? 0 : 1; }

// The network search: the network the transport announces is walked (its transports filed and each
// scanned), and the transports met are not tuned again; a transport without network information is
// scanned alone.
void walkNetwork(SearchRun& run, Transport* transport) {
  RecordRef<Satellite> satellite = satelliteOfTransport(transport);
  // If the list cannot be made, the transport is not scanned at all.
  List* met = linkedListNew();
  if (!met) return;
  // On a positive result, every transport the walk met is recorded so that searchStep skips it
  // later. Otherwise the transport is scanned alone, unless the run was aborted.
  if (scanNetwork(run.scanner, satellite.get(), channelFound, &run, walkProgress, met) > 0) {
    for (ListPos p = firstPos(met); p; p = nextPos(met, p)) {
      ListValue v = nullptr;
      valueAt(met, p, &v);
      if (const Transport* t = listValueAs<Transport>(v)) run.walked.push_back(t->serial);
    }
  } else if (!run.aborted) {
    scanTransport(run.scanner, transport, channelFound, &run);
  }
  clearAndDestroy(met);
  object_delete(met);
}

bool walked(const SearchRun& run, uint32_t transport) {
  return std::find(run.walked.begin(), run.walked.end(), transport) != run.walked.end();
}

// One transport: tuned, then scanned (or, for the network search, the network it announces).
bool searchStep(SearchRun& run) {
  if (run.aborted || size_t(run.done) >= run.transports.size()) return false;
  size_t index = size_t(run.done.load());
  // A transport that an earlier network walk scanned is passed over.
  while (index < run.transports.size() && walked(run, run.transports[index])) run.done = int(++index);
  if (index >= run.transports.size()) return false;
  RecordRef<Transport> transport = transportById(run.transports[index]);
  run.tuning = true;
  tellWindow(run);
  // A transport whose record is gone counts as a failed tune.
  const bool tuned = transport && searchTune(run.scanner, transport.get());
  run.tuning = false;
  // last is worked out before the scan, because the built-network read may end the search early.
  bool last = index + 1 >= run.transports.size();
  if (tuned && !run.aborted) {
    const TvSignal signal = tvSignal(run.scanner->tuning.input);
    run.level = signal.level;
    run.quality = signal.quality;
    tellWindow(run);
    if (run.options.mode == kModeNetworkBuilt) {
      RecordRef<Satellite> satellite = satelliteOfTransport(transport.get());
      // The network was read: the transports it names were searched with it.
      if (scanNetwork(run.scanner, satellite.get(), channelFound, &run, networkProgress, nullptr) > 0) last = true;
    } else if (run.options.mode == kModeNetwork) {
      walkNetwork(run, transport.get());
    } else {
      scanTransport(run.scanner, transport.get(), channelFound, &run);
    }
  } else if (!run.aborted) {
    // A failed tune waits, zeroes the bars and moves on; the transport is never tried again.
    process_sleep(kRetryMs);
    run.level = run.quality = 0;
  }
  run.done = last ? int(run.transports.size()) : int(index + 1);
  // For example, with 4 transports, index 1 gives 50. A last step forces 100, even when a built
  // network ends the search at index 0.
  run.progress = std::min(100, int((index + 1) * 100 / run.transports.size()));
  if (last) run.progress = 100;
  tellWindow(run);
  return !last && !run.aborted;
}

void searchTask(void* argument) {
  // held owns the heap shared_ptr that start made, so the run outlives a window that is closed
  // meanwhile. It is released before process_exit, which may destroy the run, and with it the
  // scanner, on this task.
  std::unique_ptr<std::shared_ptr<SearchRun>> held(static_cast<std::shared_ptr<SearchRun>*>(argument));
  SearchRun& run = **held;
  // The signal monitor lets the tuner go first.
  for (int waited = 0; run.monitor && !run.monitor->done && waited < kMonitorWaitMs; waited += 10) process_sleep(10);
  while (searchStep(run)) {
  }
  // These are set after an abort too, so update still offers what was found.
  run.progress = 100;
  run.finished = true;
  tellWindow(run);
  held.reset();
  process_exit();
}

// --- the window ---

// The table on air: the transport the main path is on and the services its PAT lists.
bool patOnAir(uint32_t* transport, std::vector<uint16_t>* services, void*) {
  const int input = tvMainInput();
  SiTable* pat = nullptr;
  for (int i = 0; i < kPatTries && !(pat = siGetPat(input)); i++) process_sleep(kPatStepMs);
  if (!pat) return false;
  for (int s = 0; s < siTable_count(pat); s++) {
    const uint8_t* section = siTable_section(pat, s);
    if (!section) continue;
    const SiBytes programs = si_payload(section);
    for (const uint8_t* at = programs.at; at + 4 <= programs.end; at += 4)
      if (const int program = si_u16(at)) services->push_back(uint16_t(program));
  }
  siFreeTable(pat);
  TvPath* path = tvMainPath();
  *transport = path ? path->transportId : 0;
  return true;
}

// The prompt carries the window's serial, not its pointer, so an answer that arrives after the
// window is gone finds null and is ignored.
void* tagOf(ChannelSearchResult* w) { return reinterpret_cast<void*>(uintptr_t(w->serial)); }
ChannelSearchResult* windowOf(void* tag) {
  return live_findAs<ChannelSearchResult>(uint32_t(reinterpret_cast<uintptr_t>(tag)));
}

// Closes the result window and its search window.
void closeBoth(ChannelSearchResult* w, bool saved) {
  auto* search = live_findAs<ChannelSearch>(w->search);
  // Read before anything is closed, because the search window goes below.
  const bool page = search && wizardIsPage(search);
  // The task is told to stop; it holds its own reference to the run, so closing does not free the
  // run under it.
  if (w->run) {
    w->run->aborted = true;
    if (w->run->scanner) scanStop(w->run->scanner);
  }
  // The search window goes first: hidden under the result window it never gets the focus back, which
  // would start its signal monitor again on the way out.
  if (search) managerClose(search);
  managerClose(w);
  // The wizard moves on only after a save, and only when the search window is a wizard page.
  if (page && saved) wizardPost(kWizardNext);
}

void save(ChannelSearchResult* w) {
  PromptRecord r;
  r.text = resString(STR_SEARCH_SAVING);
  MessagePrompt* saving = promptCreate(&r, 2);
  if (saving) widgetShow(saving);
  SearchSave s;
  // Only unmarked channels are saved, TV and radio apart; marked ones are dropped.
  for (int kind = 0; kind < 2; kind++)
    for (Channel* c : w->found[kind])
      if (!chmanMarked(w->providers[kind], c->serial)) (kind ? s.radio : s.tv).push_back(c);
  s.replace = w->replace;
  s.remembered = w->remembered;
  s.patOnAir = patOnAir;
  searchSaveChannels(s);
  // The lists are refreshed and the flash is written before the windows close.
  tvRefreshLists();
  flash_flush(1);
  if (saving) widgetDestroy(saving);
  closeBoth(w, true);
}

void saveAnswered(MessagePrompt* prompt, int32_t answer, void* tag) {
  ChannelSearchResult* w = windowOf(tag);
  if (!w) return;
  // The first answer and the time-out (the first button's key) save.
  const bool first = answer == 0 || (prompt && !prompt->buttons.empty() && answer == prompt->buttons[0].key);
  if (first)
    save(w);
  else
    closeBoth(w, false);
}

void askSave(ChannelSearchResult* w) {
  PromptRecord r;
  r.text = resString(STR_SEARCH_SAVE_QUESTION);
  r.type = kPromptYesNoRed;
  r.callback = saveAnswered;
  r.userData = tagOf(w);
  MessagePrompt* p = promptCreate(&r, 0);
  if (!p) return;
  widgetMove(p, widgetRect(p).x, kSearchPromptY);
  auto* search = live_findAs<ChannelSearch>(w->search);
  // Only in the wizard does the question time out, after the configured OSD time, and by the rule
  // above a time-out saves.
  if (search && search->wizard)
    if (RecordRef<Configuration> config = configGet()) promptSetTimeout(p, config->osdTime, 0);
  desktopShowAndFocus(desktopGet(), p);
}

// What the task found goes into the tables; the bars follow; the end asks to save.
void update(ChannelSearchResult* w) {
  if (!w->run) return;
  std::vector<Channel*> fresh;
  {
    // The pending list is swapped out, so the lock is held only for the swap; the loop then owns
    // the channels.
    std::lock_guard<std::mutex> hold(w->run->lock);
    fresh.swap(w->run->pending);
  }
  for (Channel* c : fresh) {
    const int kind = c->radio ? 1 : 0;
    // The scanner's serial is overwritten with ids counted from 1, which the provider sorts by, so
    // the rows keep the order found.
    c->serial = w->nextId++;  // a row id of this window, for the delete marks
    Reference* row = reference_new(c);
    // A channel whose row cannot be made or added goes into neither table nor found.
    if (!row || append(w->providers[kind]->given, row) != 0) {  // 0: appended
      if (row) reference_release(row);
      continue;
    }
    w->found[kind].push_back(c);
  }
  // Both tables are reloaded when anything came, whatever its kind.
  for (int kind = 0; kind < 2; kind++)
    if (!fresh.empty()) {
      chmanReload(w->providers[kind]);
      tableRefresh(w->tables[kind]);
    }
  searchSetCell(w->progress, w->run->progress);
  searchSetCell(w->level, w->run->level);
  searchSetCell(w->quality, w->run->quality);
  // The window's own flag keeps this to once: a later update neither asks again nor resets the
  // bar.
  if (w->run->finished && !w->finished) {
    w->finished = true;
    searchSetCell(w->progress, 100);
    // When nothing was found there is no question; the next key closes the windows.
    if (searchResultFound(w)) askSave(w);
  }
}

void start(ChannelSearchResult* w, const SearchOptions& options, std::shared_ptr<SearchMonitor> monitor) {
  auto run = std::make_shared<SearchRun>();
  run->options = options;
  run->window = w->serial;
  run->monitor = std::move(monitor);
  if (options.mode == kModeNetworkBuilt) {
    SearchOptions start = options;
    // The transports to tune come from the satellite search, or from the full search for other
    // kinds. searchStep then reads the network from the first one that locks.
    start.mode = options.kind == kKindSatellite ? kModeSatellites : kModeFull;
    run->transports = searchTransports(start);
  } else {
    run->transports = searchTransports(options);
  }
  // The old channels are noted before the search begins, for replace mode.
  if (w->replace) w->remembered = searchChannelsOf(run->transports);
  // run is set before the checks, so the handler's !w->run test keeps a second start from
  // happening.
  w->run = run;
  // An empty list or no scanner ends the run at once, with no task. update then finds nothing and
  // asks nothing.
  if (run->transports.empty() || !(run->scanner = searchScanner(options.kind))) {
    run->progress = 100;
    run->finished = true;
    update(w);
    return;
  }
  // The task deletes this holder; only when the task cannot be made is it deleted here.
  auto* held = new std::shared_ptr<SearchRun>(run);
  if (process_create(searchTask, held, 0, 16384, "appChannelSearch") < 0) {
    delete held;
    run->finished = true;
    update(w);
  }
}

void toggleMark(ChannelSearchResult* w) {
  for (int kind = 0; kind < 2; kind++)
    if (w->focusChild == w->tables[kind]) {
      int32_t marked = 0;
      // The mark in the row under the cursor of the focused table is read and inverted.
      tableCellNumber(w->tables[kind], w->tables[kind]->cursor, kChManDelete, &marked);
      tableSetCellNumber(w->tables[kind], w->tables[kind]->cursor, kChManDelete, !marked);
      tableRefresh(w->tables[kind]);
    }
}

int handleResultEvent(EventListener* self, const UiEvent* event) {
  auto* w = static_cast<ChannelSearchResult*>(self);
  switch (event->kind) {
    case kAppSearchStart:
    case kAppChannelSearch:
      // Events for other result windows return 0, so the Desktop can offer them to the window they
      // name.
      if (event->p[0] != intptr_t(w->serial)) return 0;
      if (event->kind == kAppChannelSearch)
        update(w);
      else if (!w->run)
        start(w, w->options, w->monitor);
      return 1;
    case kEventClosePopUps:
      closeBoth(w, false);
      // Returns 0 so that other windows see the close too.
      return 0;
    case kEventKey:
      break;
    default:
      return containerHandleEvent(self, event);
  }
  if (event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  switch (event->p[0]) {
    case kKeyBack:
    case kKeyExit:
    case kKeyMenu:
      // With no run, the key closes the windows. While the run is going, it aborts, and the end of
      // the task brings the save question through update. After the end, it asks to save, or
      // closes when nothing was found.
      if (!w->run) {
        closeBoth(w, false);
      } else if (!w->finished) {
        // Stopped: what was found so far is offered for saving when the task has ended.
        w->run->aborted = true;
        if (w->run->scanner) scanStop(w->run->scanner);
      } else if (searchResultFound(w)) {
        askSave(w);
      } else {
        closeBoth(w, false);
      }
      return 1;
    case kKeyOk:
      // While searching, OK marks rows; afterwards it acts like Back.
      if (!w->finished) {
        toggleMark(w);
      } else if (searchResultFound(w)) {
        askSave(w);
      } else {
        // Nothing found: nothing is saved, the list stays as it was.
        closeBoth(w, false);
      }
      return 1;
    case kKeyColour2:
      toggleMark(w);
      return 1;
    case kKeyTvRadio: {
      // Focus switches between the two tables; from any other child it goes to the TV table.
      Table* other = w->focusChild == w->tables[0] ? w->tables[1] : w->tables[0];
      containerSetFocusChild(w, other);
      return 1;
    }
    default:
      return containerHandleEvent(self, event);
  }
}

std::string names(const std::vector<Channel*>& channels) {
  std::string text;
  for (const Channel* c : channels) text += (text.empty() ? "" : ", ") + wstr_toUtf8String(c->name.c_str());
  return text;
}

}  // namespace

SearchRun::~SearchRun() {
  // Channels update never took are deleted here, on whichever task drops the last reference.
  for (Channel* c : pending) object_delete(c);
  object_delete(scanner);
}

int ChannelSearchResult::classInit(Object* self, void* argument) {
  // Fails unless the argument is a ChannelSearch.
  auto* search = object_as<ChannelSearch>(static_cast<Object*>(argument));
  if (!search || !object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* w = static_cast<ChannelSearchResult*>(self);
  w->handleEvent = handleResultEvent;
  w->search = search->serial;
  // The result window keeps the search window's title, or the satellite title when it has none.
  const int32_t titleId = search->title ? search->title->titleId : STR_SEARCH_SATELLITE;
  if (!(w->title = titleNew(titleId))) return 0;
  const Rect content = appContentRect(w);
  widgetResize(w->title, content.width, -1);
  containerAddChild(w, w->title, content.x, content.y);
  int32_t y = content.y + titleHeight(w->title) + 8;
  for (int kind = 0; kind < 2; kind++) {
    ChManProviderRecord record;
    record.channels = linkedListNew();
    record.radio = kind;
    // Each kind gets its own provider over a new list, sorted by the window's row ids.
    if (!record.channels || !(w->providers[kind] = chmanProviderNew(record))) return 0;
    chmanSort(w->providers[kind], kSortById);
    if (!(w->tables[kind] = tableNew(3, kColumns, kTableRows, kRowHeight))) return 0;
    tableSetHeaders(w->tables[kind], kind ? kRadioHeaders : kTvHeaders);
    tableSetProvider(w->tables[kind], w->providers[kind]);
  }
  // The two tables side by side, the room left shared out evenly.
  const int32_t tableWidth = widgetRect(w->tables[0]).width, gap = std::max(0, (content.width - 2 * tableWidth) / 3);
  for (int kind = 0; kind < 2; kind++)
    containerAddChild(w, w->tables[kind], content.x + gap + kind * (tableWidth + gap), y);
  y += widgetRect(w->tables[0]).height + 12;
  // Three centred bar cells, 6 apart: progress and quality run 0–100, level runs 0–255.
  for (auto [cell, caption, max] :
       {std::tuple{&w->progress, int32_t(STR_PROGRESS), 100}, std::tuple{&w->level, int32_t(STR_LEVEL), 255},
        std::tuple{&w->quality, int32_t(STR_QUALITY), 100}}) {
    if (!(*cell = progressCellNew())) return 0;
    cellSetCaption(*cell, caption);
    barSetRange(cellBar(*cell), 0, max);
    widgetResize(*cell, kBarCellWidth, kCellHeight);
    containerAddChild(w, *cell, content.x + (content.width - kBarCellWidth) / 2, y);
    y += kCellHeight + 6;
  }
  containerSetFocusChild(w, w->tables[0]);
  return 1;
}

void ChannelSearchResult::classDestroy(Object* self) {
  auto* w = static_cast<ChannelSearchResult*>(self);
  // The task is told to stop. The reset below frees the run only if the task has already let go of
  // it.
  if (w->run) {
    w->run->aborted = true;
    if (w->run->scanner) scanStop(w->run->scanner);
  }
  for (int kind = 0; kind < 2; kind++) {
    widgetDestroy(w->tables[kind]);
    object_delete(w->providers[kind]);
    w->tables[kind] = nullptr;
    w->providers[kind] = nullptr;
    // The channels are not deleted here, because the provider rows hold them.
    w->found[kind].clear();
  }
  widgetDestroy(w->title);
  widgetDestroy(w->progress);
  widgetDestroy(w->level);
  widgetDestroy(w->quality);
  w->title = nullptr;
  w->progress = w->level = w->quality = nullptr;
  w->run.reset();
}

std::string ChannelSearchResult::shownText() const {
  return "TV: " + names(found[0]) + " | radio: " + names(found[1]) + " | progress " +
         std::to_string(run ? run->progress.load() : 0) + (finished ? " | finished" : "");
}

// A null window counts as nothing found.
bool searchResultFound(const ChannelSearchResult* w) { return w && (!w->found[0].empty() || !w->found[1].empty()); }

ChannelSearchResult* channelSearchResultOpen(ChannelSearch* search, const SearchOptions& options, bool replace,
                                             std::shared_ptr<SearchMonitor> monitor) {
  auto* w = object_create<ChannelSearchResult>(search);
  if (!w) return nullptr;
  w->replace = replace;
  w->options = options;
  w->monitor = std::move(monitor);
  // A window that cannot be shown is destroyed and null is returned. The search starts only when
  // the posted start reaches the shown window.
  if (!desktopShowAndFocus(desktopGet(), w)) {
    widgetDestroy(w);
    return nullptr;
  }
  postTo(w->serial, kAppSearchStart);
  return w;
}
