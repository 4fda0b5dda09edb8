/*
 * Builds the fixture for the channel-table tests. SetUp loads the charset tables and makes a
 * temporary root with a data directory. storeChannels writes Channel records and saves them, and
 * openTable puts a two-column table with a new channel-rows provider into a shown window on the
 * desktop and focuses it. The table and window are tracked by serial so that closeTable destroys
 * only those still alive before it deletes the provider. channelFile, cursorName and matchingNames
 * read results back from the saved file, the cursor row and the rows that pass the search.
 */
#include "unit/tables/tables_fixture.h"

#include "graphics/files/charset_loader.h"
#include "gui/core/live_objects.h"
#include "gui/core/widget_container.h"
#include "gui/tables/table_look.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"
#include "runtime/text/charset_tables.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {
// Column 0 holds the channel number and column 1 the name; the tests' column indexes 0 and 1
// follow this order.
const TableColumn kColumns[] = {{60, kAlignEnd, kAlignCentre, kCellNumber, kChannelColumnNumber},
                                {300, kAlignStart, kAlignCentre, kCellText, kChannelColumnName}};
const TableHeader kHeaders[] = {{kHeaderString, STR_HEADER_NUMBER}, {kHeaderString, STR_HEADER_NAME}};
}  // namespace

Object* channelRecord(uint32_t id, int number, const std::u16string& name) {
  Channel* c = recordNew<Channel>(id);
  c->number = uint16_t(number);
  c->name = name.c_str();
  return c;
}

void TablesTest::SetUp() {
  WindowsTest::SetUp();
  // The case-folding table of the quick search, from the build's resources.
  charset_useResourceArchive();
  ASSERT_EQ(charset_loadTables(), 1);
  root = new TempRoot();
  std::filesystem::create_directories(root->root() / "data");
}

void TablesTest::closeTable() {
  // The window may have gone already (a closing question destroys it); its children stay.
  for (uint32_t serial : {tableSerial, windowSerial})
    if (auto* w = live_findAs<Widget>(serial)) widgetDestroy(w);
  object_delete(provider);
  window = nullptr;
  table = nullptr;
  provider = nullptr;
  // Reset so that a later closeTable, as from TearDown, looks up kNoSerial and destroys no widget
  // twice.
  tableSerial = windowSerial = kNoSerial;
}

void TablesTest::TearDown() {
  closeTable();
  repositoryCloseAll();
  delete root;
  charset_unloadTables();
  charset_setTableLoader(nullptr);
  WindowsTest::TearDown();
}

void TablesTest::storeChannels(const std::vector<std::u16string>& names) {
  ASSERT_TRUE(kindOpen(kindOf<Channel>()));
  for (size_t i = 0; i < names.size(); i++)
    ASSERT_TRUE(repositoryAdd("Channel", channelRecord(kFirstId + uint32_t(i), int(i) + 1, names[i])));
  ASSERT_TRUE(kindSave(kindOf<Channel>()));
}

void TablesTest::storeNumbered(int n) {
  std::vector<std::u16string> names;
  for (int i = 1; i <= n; i++) {
    const std::string digits = std::to_string(i);
    // Names run from "Channel 1" to "Channel n", so row i holds "Channel i+1".
    names.push_back(u"Channel " + std::u16string(digits.begin(), digits.end()));
  }
  storeChannels(names);
}

Table* TablesTest::openTable(int32_t rows) {
  provider = channelRowsNew();
  table = tableNew(2, kColumns, rows, 30);
  tableSetHeaders(table, kHeaders);
  window = containerNew();
  widgetSetBounds(window, 40, 40, 640, 480);
  containerAttach(desktop, window);
  containerAddChild(window, table, 10, 10);
  tableSetProvider(table, provider);
  // Kept as serials because a closing question can destroy the window before closeTable runs.
  tableSerial = table->serial;
  windowSerial = window->serial;
  widgetShow(window);
  desktopSetFocus(desktop, table);
  return table;
}

std::string TablesTest::channelFile() const { return root->read("data/Channel.dat"); }

std::string TablesTest::cursorName() {
  const void* value = nullptr;
  // Returns an empty string when the cell can't be read or holds no value, as on an empty list.
  if (!tableCellValue(table, table->cursor, 1, &value) || !value) return "";
  return wstr_toUtf8String(static_cast<const char16_t*>(value));
}

std::vector<std::string> TablesTest::matchingNames() {
  std::vector<std::string> names;
  for (TablePos pos = tableFirstMatch(table); pos; pos = tableNextMatch(table, pos)) {
    const void* value = nullptr;
    // Reads the name through the provider by match position, not by page row, so matching rows off
    // the page are included too.
    provider->getValue(pos, 0, kChannelColumnName, &value);
    names.push_back(wstr_toUtf8String(static_cast<const char16_t*>(value)));
  }
  return names;
}
