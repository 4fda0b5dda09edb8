#pragma once
// The table widget: a page of rows that a provider supplies, a cursor, paging with wrap-around, an
// optional quick search on one column, and copy-on-write editing through the provider's change map.
// It never owns its provider. Everything runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>

#include "gui/core/look.h"
#include "gui/core/widget.h"
#include "gui/tables/table_provider.h"

class MobileKeyboard;
class Table;

enum TableHeaderKind : int32_t { kHeaderString = 0, kHeaderIcon = 1 };
struct TableHeader {
  int32_t kind;   // TableHeaderKind
  int32_t value;  // string id or icon id
};

enum TableCellKind : int32_t { kCellText = 0, kCellNumber = 1, kCellImage = 2, kCellSigned = 3 };
struct TableColumn {
  int32_t width;
  int32_t halign;
  int32_t valign;
  int32_t kind;    // TableCellKind; any other value is drawn by the custom cell drawer
  int32_t column;  // the provider's column id
};

enum TableSearchKind : int32_t { kSearchText = 0, kSearchNumber = 1 };
enum TableSearchMode : int32_t { kSearchPrefix = 0, kSearchSubstring = 1 };
constexpr int32_t kTableSearchMax = 8;
constexpr int32_t kTableHeaderHeight = 32;

using TableCellDrawer = void (*)(Table* table, GraphicsContext* gc, Rect r, int32_t column, int32_t row,
                                 uint32_t colour);
using TableRowColour = uint32_t (*)(Table* table, int32_t row);  // 0: the look's colour

class Table : public Widget {
 public:
  ORB_CLASS(Table, 76, Widget)
  // The argument, when given, points to the HandleEvent to install.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // the keyboard; the provider is the screen's
  std::string shownText() const override;  // the cursor row's cells, for the dump

  // Stores the layout (copied); a width of 0 becomes the columns' sum plus both scroll arrows.
  virtual void setColumns(int32_t count, const TableColumn* layout);
  // A height of 0 becomes rows x row height, plus the header when there are headers.
  virtual void setRows(int32_t rowsPerPage, int32_t rowHeight);

  TableDataProvider* provider = nullptr;
  int32_t cursor = 0;
  uint32_t cursorId = 0;
  const TableHeader* headers = nullptr;  // one per column, not copied; null: no header
  int32_t headerHeight = kTableHeaderHeight;
  int32_t columnCount = 0;
  TableColumn* columns = nullptr;  // pool POOL_FTA_APPLICATION_ARRAY
  TableCellDrawer cellDrawer = nullptr;
  TableRowColour rowColour = nullptr;
  int32_t rowsPerPage = 1;
  int32_t rowHeight = 32;
  uint32_t fill = 0;  // 0: not chosen yet
  int32_t searchColumn = -1;
  int32_t searchLength = 0;
  int32_t searchKind = kSearchText;
  int32_t searchMode = kSearchPrefix;
  char16_t searchText[kTableSearchMax + 1] = {};
  MobileKeyboard* keyboard = nullptr;
  uint32_t focusColour = 0;  // the look's cursor fill while focused; 0: the theme's
  bool hideArrows = false;
  // The screen's continuation while the question on closing is open (tableConfirmSave).
  void (*saveDone)(Table* table, int saved, void* userData) = nullptr;
  void* saveUserData = nullptr;
};

Table* tableNew(int32_t columnCount, const TableColumn* columns, int32_t rowsPerPage, int32_t rowHeight);
int tableHandleEvent(EventListener* self, const UiEvent* event);

// Attaches the provider: cursor 0 on the first matching row, which becomes the anchor; the id there.
uint32_t tableSetProvider(Table* t, TableDataProvider* provider);
void tableSetHeaders(Table* t, const TableHeader* headers);
void tableCursorUp(Table* t);
void tableCursorDown(Table* t);
void tablePageUp(Table* t);
void tablePageDown(Table* t);
// 1 when a matching row holds the record: the cursor (and when needed the page) moves there.
int tableSelectId(Table* t, uint32_t id);
void tableRefresh(Table* t);
uint32_t tableCursorId(const Table* t);
int tableCellNumber(Table* t, int32_t row, int32_t column, int32_t* out);
int tableCellValue(Table* t, int32_t row, int32_t column, const void** out);
int tableSetCellText(Table* t, int32_t row, int32_t column, const char* utf8);
int tableSetCellNumber(Table* t, int32_t row, int32_t column, int32_t value);
void tableSetLookFocusColour(Table* t, uint32_t colour);
// Draws in several columns of rows (MultiTableLook); the table keeps its own look otherwise.
void tableUseMultiLook(Table* t, int32_t rowsPerColumn);

// The page: the position of page row n (from the anchor, matching rows only), or null; the number
// of rows on the page; and the number of the first page row among all matching rows (for the dump).
TablePos tableRowPos(Table* t, int32_t row);
int32_t tablePageRows(Table* t);
int32_t tableFirstRowIndex(Table* t);
// Whether matching rows precede / follow the page.
bool tableRowsBefore(Table* t);
bool tableRowsAfter(Table* t);

// Quick search (table_search.cpp).
void tableSetSearch(Table* t, int32_t column, int32_t maxLength, int32_t mode);
// Whether the row passes the search.
bool tableRowMatches(Table* t, TablePos pos);
TablePos tableFirstMatch(Table* t);
TablePos tableNextMatch(Table* t, TablePos pos);
TablePos tablePrevMatch(Table* t, TablePos pos);
// A key for the search text: 1 when it changed the text. `time` is the press time (multi-tap).
int tableSearchKey(Table* t, intptr_t key, int64_t time);

// Internal to the table's files: redraw with a change code and tell the parent (kind 9).
void tableChanged(Table* t, int32_t code, intptr_t arg = 0);
// Cursor 0 on the first matching row, anchor there; the id updated.
void tableResetToFirst(Table* t);
void tableUpdateCursorId(Table* t);
