#pragma once
// The selection dialogs of the satellite search: the satellites to search and, of those, the
// transponders. OK marks or unmarks the row under the cursor; closing the dialog (EXIT or BACK) hands
// the marked ids to the search window, which shows them in its satellite row. Event task only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/tables/table.h"
#include "gui/tables/table_provider.h"
#include "gui/windows/dialog.h"

class ChannelSearch;

// The rows of a selection: ids with their texts and marks; the row positions are index + 1.
struct SelectionRows {
  std::vector<uint32_t> ids;
  std::vector<std::u16string> texts;
  std::vector<bool> marked;

  int getValue(TablePos pos, int32_t column, const void** out) const;
  int32_t indexOf(TablePos pos) const;
  TablePos step(TablePos pos, int32_t by) const;
  std::vector<uint32_t> markedIds() const;
};

enum SelectionColumn : int32_t { kSelectionName = 0, kSelectionMark = 1 };

// The walk of both selection providers over their rows (a C++ base only; the registry sees each
// provider as a TableDataProvider).
class SelectionRowsProvider : public TableDataProvider {
 public:
  TablePos first() override { return rows.step(nullptr, 1); }
  bool hasNext(TablePos pos) override { return rows.step(pos, 1) != nullptr; }
  TablePos next(TablePos pos) override { return rows.step(pos, 1); }
  bool hasPrev(TablePos pos) override { return rows.step(pos, -1) != nullptr; }
  TablePos prev(TablePos pos) override { return rows.step(pos, -1); }
  SelectionRows rows;
};

class SatSelectionProvider : public SelectionRowsProvider {
 public:
  ORB_CLASS(SatSelectionProvider, 97, TableDataProvider)
  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
};

class TransSelectionProvider : public SelectionRowsProvider {
 public:
  ORB_CLASS(TransSelectionProvider, 143, TableDataProvider)
  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
};

class CSSatelliteSelectionDialog : public Dialog {
 public:
  ORB_CLASS(CSSatelliteSelectionDialog, 126, Dialog)
  static int classInit(Object* self, void* argument);  // the argument is the search window
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the marked rows' texts

  uint32_t search = 0;
  Table* table = nullptr;
  SatSelectionProvider* provider = nullptr;
};

class CSTransSelectionDialog : public Dialog {
 public:
  ORB_CLASS(CSTransSelectionDialog, 144, Dialog)
  static int classInit(Object* self, void* argument);  // the argument is the search window
  static void classDestroy(Object* self);
  std::string shownText() const override;

  uint32_t search = 0;
  Table* table = nullptr;
  TransSelectionProvider* provider = nullptr;
};

bool satelliteSelectionOpen(ChannelSearch* search);
bool transponderSelectionOpen(ChannelSearch* search);
