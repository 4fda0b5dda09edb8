#pragma once
// The looks of tables: TableLook draws the header, a page of rows and the scroll arrows;
// MultiTableLook lays the same rows out in several columns of lines.
#include <cstdint>
#include <string>

#include "gui/core/look.h"
#include "gui/core/rect.h"

class Table;

constexpr int32_t kIconPrevPage = 4;  // scroll arrows; the next-page icon's width sets the margins
constexpr int32_t kIconNextPage = 5;
constexpr int32_t kGlyphBlackCap = 10;  // a null image cell with a non-zero number
constexpr int32_t kTableChangeRefresh = 13;
constexpr int32_t kTableColourGroup = 8;

class TableLook : public Look {
 public:
  ORB_CLASS(TableLook, 75, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;

  // Where page row n is drawn, and the header above the column of lines it belongs to.
  virtual Rect rowRect(Table* t, int32_t row) const;
  virtual void drawHeaders(Table* t, GraphicsContext* gc) const;
};

class MultiTableLook : public TableLook {
 public:
  ORB_CLASS(MultiTableLook, 55, TableLook)
  Rect rowRect(Table* t, int32_t row) const override;
  void drawHeaders(Table* t, GraphicsContext* gc) const override;

  int32_t rowsPerColumn = 1;
};

// The cells of page row n as text ("12 | Name"), for the dump; "" without a row.
std::string tableRowText(Table* t, int32_t row);
// Gives back a look the table made for itself (tableUseMultiLook).
void tableLookForget(Table* t);
