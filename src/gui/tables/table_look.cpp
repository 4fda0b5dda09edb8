/*
 * Draws a table widget: the header strip, one row per page slot, and the scroll-arrow margins to
 * the left and right of the rows. TableLook stacks the rows in one column, and MultiTableLook
 * overrides rowRect and drawHeaders to spread the same rows over several columns of lines. draw
 * paints everything, while update redraws only the one or two rows that a cursor or item change
 * touches. Each row finds its record through tableRowPos and reads its cells through the
 * provider's getValue and getNumber, chosen by the column's kind. tableRowText turns the same
 * cells into text for the dump, and tableUseMultiLook and tableLookForget create and delete the
 * MultiTableLook that the table owns.
 */
#include "gui/tables/table_look.h"

#include <algorithm>

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/tables/table.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"
#include "runtime/text/wstr.h"

namespace {

constexpr int32_t kArabic = 7;  // menu language laid out right to left
constexpr ClassId kApplicationWindowClass = 31;

uint32_t colour(int32_t word) { return themeColour(kTableColourGroup, word); }

int32_t iconWidth(int32_t id) {
  const Image* image = themeIcon(id);
  return image ? image->width : 0;
}

struct Margins {
  int32_t left, right;
};
// Both arrows' icon widths are reserved beside the rows and the header, and a missing icon counts
// as width 0. When the arrows are hidden, the rows use the full width.
Margins margins(const Table* t) {
  if (t->hideArrows) return {0, 0};
  return {iconWidth(kIconPrevPage), iconWidth(kIconNextPage)};
}

// The fill is chosen on the first draw from the parent's class and is then cached. A theme colour
// that is itself 0 is looked up again on every call, because 0 means not chosen.
uint32_t tableFill(Table* t) {
  if (!t->fill) {
    Object* parent = widgetParent(t);
    t->fill = object_isA(parent, kApplicationWindowClass) ? themeColour(0, 1) : themeColour(3, 1);
  }
  return t->fill;
}

// Puts the context's clip back when the scope ends, so the clipping that drawRow applies for one
// row does not carry over to the next row or to the arrows.
class ClipScope {
 public:
  explicit ClipScope(GraphicsContext* gc) : gc_(gc), saved_(gc_getClip(gc)) {}
  ~ClipScope() { gc_setClip(gc_, saved_.x, saved_.y, saved_.width, saved_.height); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  GraphicsContext* gc_;
  GcRect saved_;
};

// The cells' rectangles of a row or header, columns laid out from the right in a right-to-left
// language; f(column index, rect).
template <class F>
void eachColumn(const Table* t, Rect area, F f) {
  // In a right-to-left language, x starts at the right edge and each width is subtracted before
  // the cell is placed. With area x 10, width 300 and columns 100 and 50, left to right gives
  // cells at 10 and 110; right to left gives cells at 210 and 160.
  const bool rtl = resMenuLanguage() == kArabic;
  int32_t x = rtl ? area.x + area.width : area.x;
  for (int32_t c = 0; c < t->columnCount; c++) {
    const int32_t w = t->columns[c].width;
    if (rtl) x -= w;
    f(c, Rect{x, area.y, w, area.height});
    if (!rtl) x += w;
  }
}

void drawCell(Table* t, GraphicsContext* gc, int32_t c, int32_t row, TablePos pos, Rect cell, uint32_t ink) {
  const TableColumn& col = t->columns[c];
  // Text, numbers and images get a cell inset by 2 pixels on each side. The custom drawer gets the
  // full cell instead.
  const Rect r{cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 4};
  TableDataProvider* p = t->provider;
  const void* value = nullptr;
  int32_t number = 0;
  switch (col.kind) {
    case kCellText:
      if (p->getValue(pos, 0, col.column, &value) && value)
        drawText(gc, static_cast<const char16_t*>(value), r, col.halign, col.valign, ink);
      break;
    // The value is passed as unsigned, so a negative number is not shown with a sign. kCellSigned
    // keeps the sign.
    case kCellNumber:
      if (p->getNumber(pos, 0, col.column, &number)) drawNumber(gc, uint32_t(number), r, col.halign, col.valign, ink);
      break;
    case kCellSigned:
      if (p->getNumber(pos, 0, col.column, &number)) drawSignedNumber(gc, number, r, col.halign, col.valign, ink);
      break;
    // An image value is drawn when there is one. Without one, a non-zero number draws the
    // black-cap glyph, and 0 or no number leaves the cell empty.
    case kCellImage:
      if (p->getValue(pos, 0, col.column, &value) && value)
        drawImageAligned(gc, static_cast<const Image*>(value), r, col.halign, col.valign);
      else if (p->getNumber(pos, 0, col.column, &number) && number)
        drawKeyGlyph(gc, kGlyphBlackCap, r, col.halign, col.valign);
      break;
    // Unknown kinds go to the custom drawer with the page row number. Without a drawer, only the
    // row fill shows in that cell.
    default:
      if (t->cellDrawer) t->cellDrawer(t, gc, cell, c, row, ink);
  }
}

void drawRow(const TableLook* look, Table* t, GraphicsContext* gc, int32_t row) {
  const Rect r = look->rowRect(t, row);
  // Slots off the page and rows outside the current clip return before any provider lookup.
  if (rectIsEmpty(r)) return;
  ClipScope clip(gc);
  if (rectIsEmpty(rectClipContext(gc, r))) return;
  TablePos pos = tableRowPos(t, row);
  // Rows that hold a record alternate between two colours by parity. Empty slots past the last row
  // take the table's own fill. Only a row with a record can show the cursor, and it is drawn
  // weaker, as a blend, while focus is outside the table.
  const uint32_t alternate = colour(row % 2 ? 2 : 1);
  uint32_t fill = pos ? alternate : tableFill(t);
  const bool isCursor = pos && row == t->cursor;
  if (isCursor) {
    const uint32_t focused = t->focusColour ? t->focusColour : colour(4);
    fill = hasFocusWithin(t) ? focused : blend(colour(4), alternate);
  }
  gc_fillRect(gc, r.x, r.y, r.width, r.height, fill);
  if (!pos) return;
  // A row colour callback that returns 0 falls back to the look's ink, which differs for the
  // cursor row.
  uint32_t ink = t->rowColour ? t->rowColour(t, row) : 0;
  if (!ink) ink = colour(isCursor ? 3 : 0);
  GcFontScope font(gc, themeFont(kFontNormal));
  eachColumn(t, r, [&](int32_t c, Rect cell) {
    drawCell(t, gc, c, row, pos, cell, ink);
    // Each column except the first gets a 1-pixel separator on its leading edge. In a
    // right-to-left language that edge is the cell's right side.
    if (c > 0)
      gc_fillRect(gc, resMenuLanguage() == kArabic ? cell.x + cell.width : cell.x, r.y, 1, r.height, colour(5));
  });
}

// Both margins are filled from below the header down to the bottom. Each arrow appears only when
// matching rows lie before or after the page, aligned towards the outer edge.
void drawArrows(Table* t, GraphicsContext* gc) {
  if (t->hideArrows) return;
  const Rect w = widgetRect(t);
  const int32_t top = t->headers ? t->headerHeight : 0;
  const Margins m = margins(t);
  const Rect left{w.x, w.y + top, m.left, w.height - top},
      right{w.x + w.width - m.right, w.y + top, m.right, w.height - top};
  gc_fillRect(gc, left.x, left.y, left.width, left.height, tableFill(t));
  gc_fillRect(gc, right.x, right.y, right.width, right.height, tableFill(t));
  if (tableRowsBefore(t)) drawImageAligned(gc, themeIcon(kIconPrevPage), left, kAlignStart, kAlignCentre);
  if (tableRowsAfter(t)) drawImageAligned(gc, themeIcon(kIconNextPage), right, kAlignEnd, kAlignCentre);
}

// The header caption of a column: its string, with the search text in brackets on the search column.
std::u16string headerText(const Table* t, int32_t c, bool bracketsOnly) {
  // With "Name" and search text "AB", this gives "Name [AB]", or "Name [___]" while the search is
  // empty. bracketsOnly gives just "[AB]", and an icon header on the search column also gets only
  // the brackets.
  std::u16string text;
  const TableHeader& h = t->headers[c];
  if (h.kind == kHeaderString && !bracketsOnly) text = resString(h.value);
  if (c != t->searchColumn) return text;
  if (!text.empty()) text += u' ';
  text += u'[';
  text += t->searchText[0] ? std::u16string(t->searchText) : std::u16string(u"___");
  text += u']';
  return text;
}

void drawHeader(const Table* t, GraphicsContext* gc, Rect area) {
  gc_fillRect(gc, area.x, area.y, area.width, area.height, colour(2));
  GcFontScope font(gc, themeFont(kFontNormal));
  eachColumn(t, area, [&](int32_t c, Rect cell) {
    const TableHeader& h = t->headers[c];
    const Rect r{cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 4};
    // An icon header whose icon is missing draws its value as a key glyph instead. On the search
    // column, the search text takes the place of the icon.
    if (h.kind == kHeaderIcon && c != t->searchColumn) {
      if (const Image* icon = themeIcon(h.value))
        drawImageAligned(gc, icon, r, kAlignCentre, kAlignCentre);
      else
        drawKeyGlyph(gc, h.value, r, kAlignCentre, kAlignCentre);
      return;
    }
    std::u16string text = headerText(t, c, false);
    // When the caption is too wide for the inset cell, the search column falls back to the
    // brackets alone.
    if (c == t->searchColumn && textWidth(text.c_str(), themeFont(kFontNormal)) > r.width)
      text = headerText(t, c, true);
    // A header taller than the default wraps its text. One of the default height keeps a single
    // line, centred vertically.
    if (t->headerHeight > kTableHeaderHeight)
      drawTextWrapped(gc, text.c_str(), r, t->columns[c].halign, colour(0));
    else
      drawText(gc, text.c_str(), r, t->columns[c].halign, kAlignCentre, colour(0));
  });
}

Rect headerArea(const Table* t, int32_t x, int32_t width) {
  const Rect w = widgetRect(t);
  return Rect{x, w.y, width, t->headerHeight};
}

}  // namespace

// With the widget at y 100, a 32-pixel header and 32-pixel rows, row 2 starts at 100 + 32 + 64 =
// 196. Rows outside the page give an empty rect, which callers treat as nothing to draw.
Rect TableLook::rowRect(Table* t, int32_t row) const {
  if (row < 0 || row >= t->rowsPerPage) return {};
  const Rect w = widgetRect(t);
  const Margins m = margins(t);
  const int32_t top = w.y + (t->headers ? t->headerHeight : 0);
  return Rect{w.x + m.left, top + row * t->rowHeight, w.width - m.left - m.right, t->rowHeight};
}

void TableLook::drawHeaders(Table* t, GraphicsContext* gc) const {
  if (!t->headers) return;
  const Rect w = widgetRect(t);
  // The fill covers the whole width, including the arrow margins. The captions sit only between
  // the margins.
  gc_fillRect(gc, w.x, w.y, w.width, t->headerHeight, tableFill(t));
  const Margins m = margins(t);
  drawHeader(t, gc, headerArea(t, w.x + m.left, w.width - m.left - m.right));
}

int TableLook::draw(Widget* w, GraphicsContext* gc) {
  auto* t = object_as<Table>(w);
  if (!t || !t->columns) return 0;
  drawHeaders(t, gc);
  for (int32_t row = 0; row < t->rowsPerPage; row++) drawRow(this, t, gc, row);
  drawArrows(t, gc);
  return 1;
}

// A cursor move redraws the row the cursor left (args[0]) and the row it reached; other codes
// cover a single row. Any code not listed here repaints the whole widget, and 0 means either row
// was off the page or both were clipped out.
int TableLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* t = object_as<Table>(w);
  if (!t || !change || !t->columns) return 0;
  int32_t a = -1, b = -1;
  switch (change->code) {
    case kChangeCursorBack:
    case kChangeCursorForward:
      a = int32_t(change->args[0]), b = t->cursor;
      break;
    case kChangeCurrentItem:
      a = b = t->cursor;
      break;
    case kChangeItem:
      a = b = int32_t(change->args[0]);
      break;
    default:
      return repaint(t, gc);
  }
  const Rect ra = rowRect(t, a), rb = rowRect(t, b);
  if (rectIsEmpty(ra) || rectIsEmpty(rb)) return 0;
  if (rectIsEmpty(rectClipContext(gc, rectUnion(ra, rb)))) return 0;
  drawRow(this, t, gc, a);
  if (b != a) drawRow(this, t, gc, b);
  return 1;
}

namespace {
// Ceiling division: 10 rows at 4 per column make 3 columns.
int32_t pageColumns(const Table* t, int32_t perColumn) { return (t->rowsPerPage + perColumn - 1) / perColumn; }
}  // namespace

Rect MultiTableLook::rowRect(Table* t, int32_t row) const {
  if (row < 0 || row >= t->rowsPerPage) return {};
  const Rect w = widgetRect(t);
  const Margins m = margins(t);
  const int32_t columns = pageColumns(t, rowsPerColumn);
  const int32_t width = (w.width - m.left - m.right) / columns;
  const int32_t top = w.y + (t->headers ? t->headerHeight : 0);
  return Rect{w.x + m.left + row / rowsPerColumn * width, top + row % rowsPerColumn * t->rowHeight, width,
              t->rowHeight};
}

// One copy of the header goes above each column of lines, as wide as that column's first row.
void MultiTableLook::drawHeaders(Table* t, GraphicsContext* gc) const {
  if (!t->headers) return;
  const Rect w = widgetRect(t);
  gc_fillRect(gc, w.x, w.y, w.width, t->headerHeight, tableFill(t));
  for (int32_t c = 0; c < pageColumns(t, rowsPerColumn); c++) {
    const Rect r = rowRect(t, c * rowsPerColumn);
    drawHeader(t, gc, headerArea(t, r.x, r.width));
  }
}

// Only text and number cells with a value are written out, and image and custom cells are skipped.
// Separators therefore appear only between the cells that are present.
std::string tableRowText(Table* t, int32_t row) {
  TablePos pos = tableRowPos(t, row);
  if (!pos) return {};
  std::string text;
  for (int32_t c = 0; c < t->columnCount; c++) {
    const TableColumn& col = t->columns[c];
    const void* value = nullptr;
    int32_t number = 0;
    std::string cell;
    if (col.kind == kCellText && t->provider->getValue(pos, 0, col.column, &value) && value)
      cell = wstr_toUtf8String(static_cast<const char16_t*>(value));
    else if ((col.kind == kCellNumber || col.kind == kCellSigned) &&
             t->provider->getNumber(pos, 0, col.column, &number))
      cell = std::to_string(col.kind == kCellNumber ? int64_t(uint32_t(number)) : int64_t(number));
    else
      continue;
    text += (text.empty() ? "" : " | ") + cell;
  }
  return text;
}

void tableUseMultiLook(Table* t, int32_t rowsPerColumn) {
  if (!t) return;
  MultiTableLook* look = object_create<MultiTableLook>();
  if (!look) return;
  // At least one row per column, so the divisions in rowRect never divide by zero. A look made
  // earlier is deleted before the new one is set, and if creation fails, the current look stays.
  look->rowsPerColumn = std::max(1, rowsPerColumn);
  tableLookForget(t);
  widgetSetLook(t, look);
}

void tableLookForget(Table* t) {
  // Only a MultiTableLook is removed and deleted. Any other look stays installed.
  if (auto* own = object_as<MultiTableLook>(widgetLook(t))) {
    widgetSetLook(t, nullptr);
    object_delete(own);
  }
}
