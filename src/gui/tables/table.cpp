/*
 * Implements the paged table widget: a provider supplies rows as positions walked with
 * tableFirstMatch, tableNextMatch and tablePrevMatch, the provider's anchor is the page's top row
 * and cursor is an index on that page, and cursorId remembers the record under the cursor so
 * tableRefresh can find it again. Key presses move the cursor or the page, scrolling or wrapping
 * round at either end. Each move then calls tableUpdateCursorId and tableChanged, which repaint
 * and notify the parent. Cell reads and writes map a column index to the layout's provider column
 * id and call the provider at offset 0.
 */
#include "gui/tables/table.h"

#include <algorithm>
#include <cstring>

#include "graphics/images/image.h"
#include "gui/core/event_delivery.h"
#include "gui/core/widget_container.h"
#include "gui/tables/table_keys.h"
#include "gui/tables/table_look.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/widgets/mobile_keyboard.h"
#include "gui/windows/partial_update.h"
#include "runtime/pool.h"
#include "runtime/text/wstr.h"

namespace {

// A page scroll keeps one row of the old page in view but always moves at least one row:
// rowsPerPage 5 gives 4, rowsPerPage 1 gives 1.
int32_t scrollStep(const Table* t) { return std::max(1, t->rowsPerPage - 1); }

// The last matching row at or after `pos`.
TablePos lastFrom(Table* t, TablePos pos) {
  for (TablePos next = pos; next; next = tableNextMatch(t, next)) pos = next;
  return pos;
}

// Up to `n` matching rows back from `pos`: the position reached and how many steps were taken.
TablePos stepBack(Table* t, TablePos pos, int32_t n, int32_t* taken) {
  int32_t k = 0;
  for (TablePos prev; k < n && (prev = tablePrevMatch(t, pos)); k++) pos = prev;
  if (taken) *taken = k;
  return pos;
}

// Up to `n` matching rows on from `pos`.
TablePos stepOn(Table* t, TablePos pos, int32_t n, int32_t* taken) {
  int32_t k = 0;
  for (TablePos next; k < n && (next = tableNextMatch(t, pos)); k++) pos = next;
  if (taken) *taken = k;
  return pos;
}

// The anchor that shows `pos` with the page full when rows allow: `pos` on top, moved back by the
// rows missing below it. The cursor index of `pos` on that page.
TablePos anchorShowing(Table* t, TablePos pos, int32_t* cursor) {
  // Example with rowsPerPage 5: if two rows follow pos, below is 2 and pos is moved back 2 more
  // rows, giving cursor 2 and a full page; if only one row precedes pos, back is 1 and the page
  // may end short.
  int32_t below = 0, back = 0;
  stepOn(t, pos, t->rowsPerPage - 1, &below);
  TablePos anchor = stepBack(t, pos, t->rowsPerPage - 1 - below, &back);
  *cursor = back;
  return anchor;
}

int32_t indexOnPage(Table* t, TablePos pos) {
  // Only the current page is searched; -1 means pos is off the page or not a matching row.
  TablePos row = t->provider->anchor;
  for (int32_t i = 0; row && i < t->rowsPerPage; i++, row = tableNextMatch(t, row))
    if (row == pos) return i;
  return -1;
}

// Most operations need an anchor; it stays null when the provider is missing or tableFirstMatch
// found no row.
bool ready(Table* t) { return t && t->provider && t->provider->anchor; }

}  // namespace

int Table::classInit(Object* self, void* argument) {
  // The argument, when given, points to the event handler to install; otherwise tableHandleEvent
  // is used.
  HandleEvent handler = argument ? *static_cast<HandleEvent*>(argument) : tableHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* t = static_cast<Table*>(self);
  t->keyboard = mobileKeyboardNew();
  if (!t->keyboard) return 0;
  widgetSetLook(t, lookInstance<TableLook>());
  return 1;
}

void Table::classDestroy(Object* self) {
  auto* t = static_cast<Table*>(self);
  object_delete(t->keyboard);
  t->keyboard = nullptr;
  // The block is freed with the byte size it was allocated with, which relies on columnCount
  // matching the copy.
  if (t->columns) pool_free(POOL_FTA_APPLICATION_ARRAY, t->columns, int32_t(sizeof(TableColumn)) * t->columnCount);
  t->columns = nullptr;
  tableLookForget(t);
}

void Table::setColumns(int32_t count, const TableColumn* layout) {
  if (count < 1 || !layout) return;
  auto* copy = static_cast<TableColumn*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, int32_t(sizeof(TableColumn)) * count));
  // On allocation failure the previous columns stay in place.
  if (!copy) return;
  std::memcpy(copy, layout, sizeof(TableColumn) * size_t(count));
  if (columns) pool_free(POOL_FTA_APPLICATION_ARRAY, columns, int32_t(sizeof(TableColumn)) * columnCount);
  columns = copy;
  columnCount = count;
  // A widget with no width is sized to its columns plus one next-page arrow icon on each side.
  if (priv && priv->width == 0) {
    int32_t width = 0;
    for (int32_t i = 0; i < count; i++) width += copy[i].width;
    const Image* arrow = themeIcon(kIconNextPage);
    Widget::resize(width + 2 * (arrow ? arrow->width : 0), priv->height);
  }
}

void Table::setRows(int32_t rows, int32_t height) {
  // Rows per page and row height are at least 1, so scrollStep and the computed height never reach
  // zero.
  rowsPerPage = std::max(1, rows);
  rowHeight = std::max(1, height);
  if (priv && priv->height == 0) Widget::resize(priv->width, rowsPerPage * rowHeight + (headers ? headerHeight : 0));
}

std::string Table::shownText() const { return tableRowText(const_cast<Table*>(this), cursor); }

Table* tableNew(int32_t columnCount, const TableColumn* columns, int32_t rowsPerPage, int32_t rowHeight) {
  Table* t = object_create<Table>();
  if (!t) return nullptr;
  t->setColumns(columnCount, columns);
  t->setRows(rowsPerPage, rowHeight);
  return t;
}

void tableUpdateCursorId(Table* t) {
  t->cursorId = t->provider ? providerRecordId(t->provider, tableRowPos(t, t->cursor)) : 0;
}

void tableChanged(Table* t, int32_t code, intptr_t arg) {
  // Repaints by change code first, then tells the parent, with the table in payload word 0.
  partialUpdate(t, code, arg);
  if (WidgetContainer* parent = widgetParent(t)) {
    EventPayload payload;
    payload.word[0] = reinterpret_cast<intptr_t>(t);
    eventSend(parent, kEventChanged, &payload);
  }
}

void tableResetToFirst(Table* t) {
  if (!t || !t->provider) return;
  t->provider->anchor = tableFirstMatch(t);
  t->cursor = 0;
  tableUpdateCursorId(t);
}

uint32_t tableSetProvider(Table* t, TableDataProvider* provider) {
  if (!t) return 0;
  t->provider = provider;
  tableResetToFirst(t);
  return t->cursorId;
}

void tableSetHeaders(Table* t, const TableHeader* headers) {
  if (t) t->headers = headers;
}

TablePos tableRowPos(Table* t, int32_t row) {
  if (!ready(t) || row < 0) return nullptr;
  TablePos pos = t->provider->anchor;
  for (int32_t i = 0; pos && i < row; i++) pos = tableNextMatch(t, pos);
  return pos;
}

int32_t tablePageRows(Table* t) {
  if (!ready(t)) return 0;
  int32_t n = 0;
  for (TablePos pos = t->provider->anchor; pos && n < t->rowsPerPage; pos = tableNextMatch(t, pos)) n++;
  return n;
}

int32_t tableFirstRowIndex(Table* t) {
  if (!ready(t)) return -1;
  int32_t n = 0;
  for (TablePos pos = tableFirstMatch(t); pos && pos != t->provider->anchor; pos = tableNextMatch(t, pos)) n++;
  return n;
}

bool tableRowsBefore(Table* t) { return ready(t) && tablePrevMatch(t, t->provider->anchor) != nullptr; }
bool tableRowsAfter(Table* t) { return ready(t) && tableRowPos(t, t->rowsPerPage) != nullptr; }

void tableCursorDown(Table* t) {
  TablePos current = tableRowPos(t, t->cursor);
  if (!current) return;
  TableDataProvider* p = t->provider;
  const intptr_t old = t->cursor;
  int32_t code;
  if (tableNextMatch(t, current)) {
    if (t->cursor + 1 < t->rowsPerPage) {
      t->cursor++;
      code = kChangeCursorForward;
    } else {
      // Scroll by as many rows as follow the old cursor row, at most a page less one, keeping the
      // old cursor row in view.
      int32_t k = 0;
      // Example with rowsPerPage 5 and cursor 4: if ten rows follow, k is 4, the anchor moves 4
      // and the cursor becomes 1, leaving the old row at index 0; if only two follow, k is 2 and
      // the cursor becomes 3.
      stepOn(t, current, scrollStep(t), &k);
      p->anchor = stepOn(t, p->anchor, k, nullptr);
      t->cursor = t->cursor + 1 - k;
      code = kChangePageForward;
    }
  } else {
    TablePos first = tableFirstMatch(t);
    // Going past the last row wraps to the first; the code tells the repaint whether the page
    // stayed the same.
    code = p->anchor == first ? kChangeWrappedInPage : kChangeWrappedFirst;
    p->anchor = first;
    t->cursor = 0;
  }
  tableUpdateCursorId(t);
  tableChanged(t, code, old);
}

void tableCursorUp(Table* t) {
  TablePos current = tableRowPos(t, t->cursor);
  if (!current) return;
  TableDataProvider* p = t->provider;
  const intptr_t old = t->cursor;
  int32_t code;
  if (t->cursor > 0) {
    t->cursor--;
    code = kChangeCursorBack;
  } else if (tablePrevMatch(t, p->anchor)) {
    int32_t k = 0;
    p->anchor = stepBack(t, p->anchor, scrollStep(t), &k);
    // The anchor moved back k rows, so the old top row is now at index k and the cursor goes to
    // the row just above it; e.g. rowsPerPage 5 with rows to spare gives k 4 and cursor 3.
    t->cursor = k - 1;
    code = kChangePageBack;
  } else {
    // Above the first row wraps to the last; if that row is already on the page only the cursor
    // moves.
    TablePos last = lastFrom(t, current);
    const int32_t onPage = indexOnPage(t, last);
    if (onPage >= 0) {
      t->cursor = onPage;
      code = kChangeWrappedInPage;
    } else {
      p->anchor = anchorShowing(t, last, &t->cursor);
      code = kChangeWrappedLast;
    }
  }
  tableUpdateCursorId(t);
  tableChanged(t, code, old);
}

void tablePageDown(Table* t) {
  if (!ready(t)) return;
  TableDataProvider* p = t->provider;
  TablePos beyond = tableRowPos(t, t->rowsPerPage);
  int32_t code;
  if (beyond) {
    int32_t unused = 0;
    // The row past the page goes to the top unless fewer than a page of rows follow it; then the
    // anchor is pulled back so the last page is full.
    p->anchor = anchorShowing(t, beyond, &unused);
    code = kChangePageForward;
  } else {
    p->anchor = tableFirstMatch(t);
    code = kChangeWrappedFirst;
  }
  t->cursor = std::min(t->cursor, std::max(0, tablePageRows(t) - 1));
  tableUpdateCursorId(t);
  tableChanged(t, code);
}

void tablePageUp(Table* t) {
  if (!ready(t)) return;
  TableDataProvider* p = t->provider;
  int32_t code;
  if (tablePrevMatch(t, p->anchor)) {
    p->anchor = stepBack(t, p->anchor, t->rowsPerPage, nullptr);
    code = kChangePageBack;
  } else {
    int32_t unused = 0;
    // From the first page, wraps to the last full page: the last row moved back a page less one.
    p->anchor = stepBack(t, lastFrom(t, p->anchor), t->rowsPerPage - 1, &unused);
    code = kChangeWrappedLast;
  }
  t->cursor = std::min(t->cursor, std::max(0, tablePageRows(t) - 1));
  tableUpdateCursorId(t);
  tableChanged(t, code);
}

int tableSelectId(Table* t, uint32_t id) {
  if (!t || !t->provider) return 0;
  TablePos pos = tableFirstMatch(t);
  while (pos && providerRecordId(t->provider, pos) != id) pos = tableNextMatch(t, pos);
  if (!pos) return 0;
  const int32_t onPage = ready(t) ? indexOnPage(t, pos) : -1;
  // A row already on the page only moves the cursor; otherwise the page is re-anchored around it.
  if (onPage >= 0)
    t->cursor = onPage;
  else
    t->provider->anchor = anchorShowing(t, pos, &t->cursor);
  t->cursorId = id;
  return 1;
}

void tableRefresh(Table* t) {
  if (!t || !t->provider) return;
  // When the remembered record is gone, the page stays if its top row still matches, with the
  // cursor clamped; else it starts again from the first row.
  if (!tableSelectId(t, t->cursorId)) {
    if (!t->provider->anchor || !tableRowMatches(t, t->provider->anchor))
      tableResetToFirst(t);
    else
      t->cursor = std::min(t->cursor, std::max(0, tablePageRows(t) - 1));
    tableUpdateCursorId(t);
  }
  tableChanged(t, kTableChangeRefresh);
}

uint32_t tableCursorId(const Table* t) { return t ? t->cursorId : 0; }

namespace {
template <class F>
int cellCall(Table* t, int32_t row, int32_t column, F f) {
  TablePos pos = tableRowPos(t, row);
  if (!pos || column < 0 || column >= t->columnCount) return 0;
  return f(pos, t->columns[column].column);
}
}  // namespace

int tableCellNumber(Table* t, int32_t row, int32_t column, int32_t* out) {
  return cellCall(t, row, column, [&](TablePos pos, int32_t id) { return t->provider->getNumber(pos, 0, id, out); });
}

int tableCellValue(Table* t, int32_t row, int32_t column, const void** out) {
  return cellCall(t, row, column, [&](TablePos pos, int32_t id) { return t->provider->getValue(pos, 0, id, out); });
}

int tableSetCellText(Table* t, int32_t row, int32_t column, const char* utf8) {
  return cellCall(t, row, column, [&](TablePos pos, int32_t id) { return t->provider->setText(pos, 0, id, utf8); });
}

int tableSetCellNumber(Table* t, int32_t row, int32_t column, int32_t value) {
  return cellCall(t, row, column, [&](TablePos pos, int32_t id) { return t->provider->setNumber(pos, 0, id, value); });
}

void tableSetLookFocusColour(Table* t, uint32_t colour) {
  if (t) t->focusColour = colour;
}

int tableHandleEvent(EventListener* self, const UiEvent* event) {
  auto* t = static_cast<Table*>(self);
  if (event->kind == kEventFocus) {
    // Focus changes repaint the current item and return 0, leaving the event unclaimed.
    partialUpdate(t, kChangeCurrentItem);
    return 0;
  }
  if (event->kind != kEventKey || event->p[1] != kKeyPressed || !widgetIsShown(t)) return 0;
  const intptr_t key = event->p[0];
  if (isTablePageUpKey(key)) return tablePageUp(t), 1;
  if (isTablePageDownKey(key)) return tablePageDown(t), 1;
  if (isTableUpKey(key)) return tableCursorUp(t), 1;
  if (isTableDownKey(key)) return tableCursorDown(t), 1;
  // Without a search column every other key is left to the screen.
  if (t->searchColumn < 0) return 0;
  if (key == kTableKeyBackspace) {
    tableSearchKey(t, key, event->time);
    return 1;
  }
  // A search character is taken but the key goes on to the screen.
  if (isTableDigitKey(key) || isTableLetterKey(key) || key == kTableKeyShift) tableSearchKey(t, key, event->time);
  return 0;
}
