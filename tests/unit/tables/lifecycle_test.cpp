// Every kind gives back what it took: a table with its provider, changes and each look, and a form
// of every row type, built, used and destroyed, leave the pools where they were (the shared looks
// and texts are built by a first round).
#include "gui/tables/input_table.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/string_ids.h"
#include "runtime/pool.h"
#include "unit/tables/tables_fixture.h"

namespace {

using Lifecycle = TablesTest;

void tableRound(Table* t, bool multi) {
  if (multi) tableUseMultiLook(t, 3);
  tableSetSearch(t, 1, 8, kSearchSubstring);
  tableSearchKey(t, '2', 0);
  tableSearchKey(t, 403, 0);
  tablePageDown(t);
  tableCursorUp(t);
  Object* record = nullptr;
  tableRecord(t, 0, 1, &record);
  tableDeleteRow(t, 1);
  tableAddRecord(t, channelRecord(500, 9, u"Added"));
  tableAddRecord(t, channelRecord(501, 9, u"Added too"));
  tableDeleteRow(t, tablePageRows(t) - 1);
  widgetRedraw(t);
}

TEST_F(Lifecycle, TablesProvidersAndLooksGiveTheirMemoryBack) {
  storeNumbered(20);
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "multi-column look" : "table look");
    auto round = [&] {
      tableRound(openTable(6), multi);
      closeTable();
    };
    round();
    const int64_t before = pool_totals().bytesInUse;
    round();
    EXPECT_EQ(pool_totals().bytesInUse, before);
  }
}

TEST_F(Lifecycle, FormsGiveTheirMemoryBack) {
  static const InputOption options[] = {{u"A", 0, 1}, {u"B", 0, 2}};
  InputTextData text{u"Name", 0, 16, 0};
  InputOptionData list{2, 0, options};
  InputDigitData digits{3};
  InputActionData action{0, 404};
  InputComputedData computed{2};
  const void* data[kRowTypes] = {nullptr, &text,   &list,   &computed, nullptr, &action,
                                 &digits, &digits, &digits, &digits,   &digits, &digits};
  InputRowRecord rows[kRowTypes];
  for (int32_t type = 0; type < kRowTypes; type++) rows[type] = {kLabelText, STR_SAVE, nullptr, type, data[type]};
  auto round = [&] {
    InputTableRecord r{kRowTypes, rows, 500, 200, 30, 1};
    InputTable* f = formNew(&r);
    ASSERT_NE(f, nullptr);
    containerAttach(desktop, f);
    desktopShowAndFocus(desktop, f);
    for (intptr_t key : {intptr_t('1'), intptr_t('2'), intptr_t(39), intptr_t('3'), intptr_t(40), intptr_t('A')})
      press(key);
    widgetDestroy(f);
  };
  round();
  const int64_t before = pool_totals().bytesInUse;
  round();
  EXPECT_EQ(pool_totals().bytesInUse, before);
}

}  // namespace
