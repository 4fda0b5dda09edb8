#pragma once
// The result window of a channel search: the TV and radio channels found, in two tables, over the
// overall progress and the signal of the transport being searched. The task "appChannelSearch"
// tunes each transport of the search in turn and runs the scanner on it; the channels it finds go to
// the window. At the end (or when the user stops the search) the window asks whether to save what
// was found; a search that found nothing saves nothing and only closes.
//
// Locking rule: the task and the window share a SearchRun. Its `lock` guards `pending`; the flags
// and figures are atomic. The task reaches the window only by its serial under the toolkit lock (to
// post it an update), never holding the run's lock then; the window drains `pending` on the event
// task. The task holds its own reference to the run, so a window closed meanwhile costs nothing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/install/channel_search.h"
#include "app/install/search_logic.h"
#include "gui/windows/app_window.h"

class ChManTableProvider;
class DVBScanner;
class ProgressCell;
class Table;
class WindowTitle;
class Channel;

struct SearchRun {
  ~SearchRun();
  std::mutex lock;
  std::vector<Channel*> pending;  // found, not yet in a table (owned)
  std::vector<uint32_t> transports;
  std::vector<uint32_t> walked;  // network search: transports a network walk scanned (task only)
  SearchOptions options;
  uint32_t window = 0;  // the result window's serial
  std::shared_ptr<SearchMonitor> monitor;
  DVBScanner* scanner = nullptr;  // made and deleted by the task; stopped through scanStop
  std::atomic<bool> aborted{false}, finished{false}, tuning{false};
  std::atomic<int> done{0}, level{0}, quality{0}, progress{0};
};

class ChannelSearchResult : public ApplicationWindow {
 public:
  ORB_CLASS(ChannelSearchResult, 125, ApplicationWindow)
  // The argument is the search window.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // aborts a search still running
  std::string shownText() const override;  // "TV: names | radio: names | progress n"

  uint32_t search = 0;  // the search window's serial
  bool replace = false;
  SearchOptions options;
  std::shared_ptr<SearchMonitor> monitor;  // the search window's: the task waits for it to end
  std::vector<uint32_t> remembered;        // replace mode: the channels of the searched transports
  WindowTitle* title = nullptr;
  Table* tables[2] = {};
  ChManTableProvider* providers[2] = {};
  std::vector<Channel*> found[2];  // TV, radio: in the order found (held by the providers' rows)
  ProgressCell* progress = nullptr;
  ProgressCell* level = nullptr;
  ProgressCell* quality = nullptr;
  std::shared_ptr<SearchRun> run;
  bool finished = false;
  uint32_t nextId = 1;
};

// Opens the result window over the search window and sends it the start (kind 18).
ChannelSearchResult* channelSearchResultOpen(ChannelSearch* search, const SearchOptions& options, bool replace,
                                             std::shared_ptr<SearchMonitor> monitor);
// Whether the window found anything.
bool searchResultFound(const ChannelSearchResult* result);
