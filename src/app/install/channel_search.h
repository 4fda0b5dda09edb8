#pragma once
// The channel search window of one delivery kind (1 satellite, 2 cable, 4 terrestrial, 8 IP): a form
// of search options (mode; for satellite the LNB, the satellites and the channel type; for the others
// the transport and the channel type) over the signal level and quality of the transport the options
// name, which a monitor task keeps tuned. OK (or green) starts the search in a result window.
// The window and its form live on the event task under the toolkit lock; the monitor task reaches
// the window only by its serial under that lock and stops on its own once the window is gone.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/install/search_logic.h"
#include "gui/theme/look_sources.h"
#include "gui/windows/app_window.h"

class DVBScanner;
class InputTable;
class Transport;
class ProgressCell;
class WindowTitle;

// Where the search prompts stand.
constexpr int32_t kSearchPromptY = 200;

// The installation wizard's record: the delivery kind and a value (0).
struct SearchCaller {
  int32_t kind = 0;
  int32_t value = 0;
};

// What the signal monitor and the window share.
struct SearchMonitor {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
};

// Search form rows.
enum SearchRow : int32_t { kRowMode = 0, kRowLnb = 1, kRowSatellite = 2, kRowType = 3, kRowTransport = 1 };

class ChannelSearch : public ApplicationWindow {
 public:
  ORB_CLASS(ChannelSearch, 124, ApplicationWindow)
  // The argument points to a SearchCaller (the wizard's) or is null: the kind of the product variant.
  // Fails for a variant without a kind of its own.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // stops the monitor
  std::string shownText() const override;  // the options shown

  int32_t kind = 1;
  bool wizard = false;
  bool searchAtOnce = false;      // the search starts by itself when the window is first focused
  bool holdsApplication = false;  // the on-screen manager was put into the application state
  WindowTitle* title = nullptr;
  InputTable* form = nullptr;
  ProgressCell* level = nullptr;
  ProgressCell* quality = nullptr;
  std::vector<uint32_t> satellites;    // selected satellite ids
  std::vector<uint32_t> transponders;  // selected transport ids
  std::vector<int32_t> lnbs;           // the LNB row's LNB ids
  std::vector<uint32_t> transports;    // the transport row's ids (cable, terrestrial, IP); 0 all
  std::u16string satelliteText;
  std::deque<std::u16string> optionTexts;  // the texts of the form's option rows
  std::shared_ptr<SearchMonitor> monitor;
  // The help bar's description: the current row's keys with the search keys, then the selection keys.
  // Two, used in turn: the bar redraws only for another description than the one it shows.
  struct Help {
    std::vector<HelpItem> items[2];  // each row's items, closed by an end item
    HelpRow rows[2] = {};
    HelpDescription description = {rows, 0};
  } help[2];
  int32_t helpShown = -1;  // the one the bar shows
};

// A search window of the kind (not shown); null when it cannot be built. Without a caller it is a
// window of its own: the on-screen manager is in the application state until it is destroyed.
ChannelSearch* channelSearchNew(int32_t kind, const SearchCaller* caller);
// Opens one outside the wizard; false when it cannot be built.
bool channelSearchOpen(int32_t kind);
// The options the form holds now.
SearchOptions channelSearchOptions(ChannelSearch* search);
// Starts the search with the options (the replace question asked unless `keep`); false, with the
// invalid-options message, when they do not allow a start.
bool channelSearchStart(ChannelSearch* search, bool ask);
// Stores the selection dialogs' marks and shows them in the satellite row.
void channelSearchSetSatellites(ChannelSearch* search, std::vector<uint32_t> ids);
void channelSearchSetTransponders(ChannelSearch* search, std::vector<uint32_t> ids);
// A scanner for a search of the kind: tuned through TV control, or, for a delivery system that TV
// control's main path cannot receive, on an input of that type of its own.
DVBScanner* searchScanner(int32_t kind);
// Tunes the scanner's input to the transport (as the scanner would); true when locked.
bool searchTune(DVBScanner* scanner, const Transport* transport);
// Sets a signal or progress bar and draws its cell again (the figure beside the bar follows).
void searchSetCell(ProgressCell* cell, int32_t value);
// Closes the window; in the wizard posts what comes next (kind 29 or 43).
void channelSearchClose(ChannelSearch* search, int32_t wizardKind);
