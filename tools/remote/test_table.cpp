/*
 * Opens a paged, searchable channel table over 2000 generated channel records kept in a record
 * kind of their own. Scripts reach it through a "table" dump section and a "table-search"
 * condition. testTable_open fills the records once, builds the screen, provider and table, and
 * stores the screen's serial in g_screen. The dump and the condition look the screen up by that
 * serial under the GUI lock, so once it is gone they answer null or false.
 */
#include "test_table.h"

#include <cstdio>
#include <string>

#include "conditions.h"
#include "dump.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/tables/channel_rows.h"
#include "gui/tables/table_edit.h"
#include "gui/tables/table_look.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/app_window.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

constexpr int32_t kRows = 2000;
constexpr int32_t kRowsPerPage = 11;
// A kind of channel records with a file of its own, so the receiver's channel list stays as it is.
const RecordKind& testKind() {
  // A copy of the Channel kind with its own name and no restore or open hooks, built once on first
  // use.
  static const RecordKind kind = [] {
    RecordKind k = kindOf<Channel>();
    k.name = "TestChannels";
    k.afterRestore = nullptr;
    k.afterOpen = nullptr;
    return k;
  }();
  return kind;
}

const char* const kWords[] = {"Alpha", "Bravo", "Delta", "Echo",  "Golf",   "Hotel", "Kilo",   "Lima",
                              "Mike",  "Oscar", "Papa",  "Romeo", "Sierra", "Tango", "Victor", "Zulu"};

std::u16string rowName(int32_t i) {
  // One name that a search can find alone.
  const std::string name = i == 1500 ? "Orbit News" : std::string(kWords[i % 16]) + " " + std::to_string(i + 1);
  // Widens byte by byte, which is correct here because every generated name is ASCII.
  return std::u16string(name.begin(), name.end());
}

bool fillRows() {
  const RecordKind& kind = testKind();
  if (!kindOpen(kind)) return false;
  // Filling is skipped when the repository already holds kRows records, so a later open reuses the
  // saved ones.
  if (repositoryCount(kind.name) >= kRows) return true;
  for (int32_t i = 0; i < kRows; i++) {
    Channel* c = recordNew<Channel>(uint32_t(i + 1));
    if (!c) return false;
    c->number = uint16_t(i + 1);
    c->name = rowName(i).c_str();
    // A record the repository refuses is deleted here, and the loop goes on.
    if (!repositoryAdd(kind.name, c)) object_delete(c);
  }
  // Holds only when saving the kind returns 1.
  return kindSave(kind) == 1;
}

const TableColumn kColumns[] = {{80, kAlignEnd, kAlignCentre, kCellNumber, kChannelColumnNumber},
                                {420, kAlignStart, kAlignCentre, kCellText, kChannelColumnName}};
const TableHeader kHeaders[] = {{kHeaderString, STR_HEADER_NUMBER}, {kHeaderString, STR_HEADER_NAME}};

// Key caps: 66 up, 67 down, 68 left, 69 right, 71 OK, 76 and 85 the digit keys 0 and 9.
const HelpItem kMoveItems[] = {{kHelpIcon, 66, 4}, {kHelpIcon, 67, 4}, {kHelpText, STR_UP_DOWN_SELECT, 24},
                               {kHelpIcon, 68, 4}, {kHelpIcon, 69, 4}, {kHelpText, STR_HELP_PAGE, 12},
                               {kHelpEnd, 0, 0}};
const HelpItem kEditItems[] = {{kHelpIcon, 71, 5}, {kHelpText, STR_HELP_EDIT, 23},   {kHelpIcon, 76, 4},
                               {kHelpIcon, 85, 4}, {kHelpText, STR_HELP_SEARCH, 12}, {kHelpEnd, 0, 0}};
// The counts 6 and 5 are the items before each kHelpEnd marker.
const HelpRow kHelpRows[] = {{kMoveItems, 6}, {kEditItems, 5}};
const HelpDescription kTableHelp = {kHelpRows, 2};

void report(const std::string& line) {
  std::printf("[test-gui] %s\n", line.c_str());
  std::fflush(stdout);
}

class TestTableScreen : public ApplicationWindow {
 public:
  ORB_CLASS(TestTableScreen, 250, ApplicationWindow)
  static void classDestroy(Object* self) {
    auto* s = static_cast<TestTableScreen*>(self);
    widgetDestroy(s->table);
    object_delete(s->provider);
  }
  std::string shownText() const override { return "Channel table"; }
  Table* table = nullptr;
  ChannelRowsProvider* provider = nullptr;
};

uint32_t g_screen = kNoSerial;

void saved(Table*, int result, void*) { report(std::string("table closed, saved ") + std::to_string(result)); }

// OK renames the cursor row through a private copy; EXIT asks before the screen goes.
int screenKeys(EventListener* self, const UiEvent* event) {
  auto* s = static_cast<TestTableScreen*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    if (event->p[0] == 27 || event->p[0] == 3860) {
      // Instead of closing at once, the table asks for confirmation; saved reports the result.
      tableConfirmSave(s->table, nullptr, saved, nullptr);
      return 1;
    }
    if (event->p[0] == 10) {
      Object* record = nullptr;
      // Edits only when the cursor row yields a record; the key is consumed either way.
      if (tableRecord(s->table, s->table->cursor, 1, &record)) {
        auto* c = object_as<Channel>(record);
        c->name += u" (edited)";
        tableRefresh(s->table);
        report("table edited " + std::to_string(c->serial));
      }
      return 1;
    }
  }
  return containerHandleEvent(self, event);
}

void section(std::string* out) {
  GuiLockGuard lock;
  auto* s = live_findAs<TestTableScreen>(g_screen);
  // Writes JSON null once the screen or its parts are gone, so a dump taken after closing still
  // parses.
  if (!s || !s->table || !s->provider) {
    *out += "null";
    return;
  }
  Table* t = s->table;
  int32_t rows = 0;
  // rows counts the positions that tableFirstMatch and tableNextMatch walk through.
  for (TablePos pos = tableFirstMatch(t); pos; pos = tableNextMatch(t, pos)) rows++;
  *out += "{\"rows\": " + std::to_string(rows) + ", \"perPage\": " + std::to_string(t->rowsPerPage) +
          ", \"cursor\": " + std::to_string(t->cursor) + ", \"firstRow\": " + std::to_string(tableFirstRowIndex(t)) +
          ", \"cursorId\": " + std::to_string(tableCursorId(t)) +
          ", \"search\": " + jsonString(wstr_toUtf8String(t->searchText)) +
          ", \"pending\": " + std::to_string(providerChangeCount(s->provider)) + ", \"page\": [";
  for (int32_t row = 0; row < tablePageRows(t); row++) *out += (row ? ", " : "") + jsonString(tableRowText(t, row));
  *out += "]}";
}

// The search text of the open test table, for a wait.
bool searchIs(const Args& args, std::string*) {
  GuiLockGuard lock;
  auto* s = live_findAs<TestTableScreen>(g_screen);
  // Compares the UTF-8 form of the search text with the single registered argument.
  return s && s->table && wstr_toUtf8String(s->table->searchText) == args[0];
}

std::string searchReport() {
  GuiLockGuard lock;
  auto* s = live_findAs<TestTableScreen>(g_screen);
  return "table search text: " + (s && s->table ? wstr_toUtf8String(s->table->searchText) : "(no table)") + "\n";
}

}  // namespace

void testTable_register() {
  remote_addDumpSection("table", section);
  remote_addCondition("table-search", "table-search TEXT: the test table's search text is TEXT", 1, searchIs,
                      searchReport);
}

bool testTable_open() {
  if (!fillRows()) return false;
  TestTableScreen* s = object_create<TestTableScreen>();
  if (!s) return false;
  s->handleEvent = screenKeys;
  s->provider = channelRowsNew(&testKind());
  // Two columns, kRowsPerPage (11) rows per page, each row 34 high.
  s->table = tableNew(2, kColumns, kRowsPerPage, 34);
  if (!s->provider || !s->table) return widgetDestroy(s), false;
  tableSetHeaders(s->table, kHeaders);
  // Resized to fit the page: 11 rows × 34 = 374 plus kTableHeaderHeight.
  widgetResize(s->table, widgetRect(s->table).width, kRowsPerPage * 34 + kTableHeaderHeight);
  const Rect content = appContentRect(s);
  // Centred horizontally in the content area, at its top.
  containerAddChild(s, s->table, content.x + (content.width - widgetRect(s->table).width) / 2, content.y);
  tableSetProvider(s->table, s->provider);
  tableSetSearch(s->table, 1, 8, kSearchPrefix);
  containerSetFocusChild(s, s->table);
  // The serial is stored before showing, so the dump and the condition find the screen even if
  // showing fails.
  g_screen = s->serial;
  if (!desktopShowAndFocus(desktopGet(), s)) return false;
  // Help is attached only after the screen has been shown.
  widgetSetHelp(s->table, &kTableHelp);
  return true;
}
