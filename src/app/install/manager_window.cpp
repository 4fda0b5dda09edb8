/*
 * Holds what the satellite and transponder managers share. Their key help is built from rows of
 * icon and text items. managerLayout sizes the table's rows to the height left under the title and
 * an optional controls row. Other helpers re-place the cursor after a filter change, pick a record
 * id free of stored rows and pending changes, count rows by walking the provider, and close a
 * window through a posted event. managerNotice shows a one-button message.
 */
#include "app/install/manager_window.h"

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/tables/repository_provider.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/app_window.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "store/records/record_kind.h"

namespace {
// managerLayout adds this gap once to a nonzero controls height, and managerControlsY uses it as
// the offset of the controls below the title.
constexpr int32_t kControlsGap = 6;  // above and below a row of controls
// Row one: move and OK (satellite list: LIST for its filter; transponder list: TV/RADIO for what the
// transports carry). Row two: red deletes, green adds, yellow edits, EXIT closes. Row three of the
// satellite transponders: LIST (the combo box) and EPG (the selection) choose the satellite.
const HelpItem kSatMoveItems[] = {{kHelpIcon, kCapUp, 4},
                                  {kHelpIcon, kCapDown, 4},
                                  {kHelpText, STR_HELP_SELECT, 14},
                                  {kHelpIcon, kCapOk, 5},
                                  {kHelpText, STR_INST_HELP_SAVE, 19},
                                  {kHelpIcon, kCapList, 5},
                                  {kHelpText, STR_INST_HELP_FILTER, 28},
                                  {kHelpEnd, 0, 0}};
// Differs from kSatMoveItems only in its last pair: TV/RADIO in place of LIST.
const HelpItem kTransMoveItems[] = {{kHelpIcon, kCapUp, 4},
                                    {kHelpIcon, kCapDown, 4},
                                    {kHelpText, STR_HELP_SELECT, 14},
                                    {kHelpIcon, kCapOk, 5},
                                    {kHelpText, STR_INST_HELP_SAVE, 19},
                                    {kHelpIcon, kCapTvRadio, 5},
                                    {kHelpText, STR_TV_RADIO, 28},
                                    {kHelpEnd, 0, 0}};
const HelpItem kEditItems[] = {{kHelpIcon, kCapRed, 4},
                               {kHelpText, STR_INST_HELP_DELETE, 17},
                               {kHelpIcon, kCapGreen, 4},
                               {kHelpText, STR_INST_HELP_NEW, 14},
                               {kHelpIcon, kCapYellow, 4},
                               {kHelpText, STR_HELP_EDIT, 15},
                               {kHelpIcon, kCapExit, 5},
                               {kHelpText, STR_INST_HELP_CLOSE, 14},
                               {kHelpEnd, 0, 0}};
const HelpItem kSatelliteItems[] = {
    {kHelpIcon, kCapList, 5}, {kHelpIcon, kCapEpg, 5}, {kHelpText, STR_INST_HELP_SATELLITE, 40}, {kHelpEnd, 0, 0}};
// The counts are the items before kHelpEnd: 7 and 8.
const HelpRow kSatRows[] = {{kSatMoveItems, 7}, {kEditItems, 8}};
const HelpRow kTransRows[] = {{kTransMoveItems, 7}, {kEditItems, 8}, {kSatelliteItems, 3}};
}  // namespace

const HelpDescription kSatManagerHelp = {kSatRows, 2};
// Shares kTransRows with a count of 2, so the third row (the satellite keys) is left out.
const HelpDescription kTransManagerHelp = {kTransRows, 2};
const HelpDescription kSatTransManagerHelp = {kTransRows, 3};

WindowTitle* managerLayout(ApplicationWindow* w, int32_t titleId, Table* table, TableDataProvider* provider,
                           int32_t controls) {
  WindowTitle* title = titleNew(titleId);
  if (!title) return nullptr;
  const Rect content = appContentRect(w);
  widgetResize(title, content.width, -1);
  containerAddChild(w, title, content.x, content.y);
  // A zero controls height gets no gap, so the table sits directly under the title's 8-pixel
  // margin.
  if (controls) controls += kControlsGap;
  // The height left for rows. For example, content 500, title 40, margin 8, controls 30 + 6 and
  // header 30 leave 386. The row count below is then 386 / 32 = 12, and the leftover 2 pixels stay
  // empty.
  const int32_t room = content.height - titleHeight(title) - 8 - controls - table->headerHeight;
  const int32_t rows = room / table->rowHeight;
  table->setRows(rows, table->rowHeight);
  widgetResize(table, widgetRect(table).width, rows * table->rowHeight + table->headerHeight);
  const Rect r = widgetRect(table);
  // x centres the table in the whole window's width. y places it below the title, its 8-pixel
  // margin and the reserved controls height.
  containerAddChild(w, table, (widgetRect(w).width - r.width) / 2, content.y + titleHeight(title) + 8 + controls);
  tableSetProvider(table, provider);
  containerSetFocusChild(w, table);
  return title;
}

int32_t managerControlsY(ApplicationWindow* w, WindowTitle* title) {
  return appContentRect(w).y + titleHeight(title) + kControlsGap;
}

void managerRefilter(Table* t) {
  if (!t || !t->provider) return;
  TableDataProvider* p = t->provider;
  // A page that began on a row now hidden starts again from the first row shown.
  const uint32_t id = t->cursorId;
  // The anchor stays only if looking up its own record id still finds the same position. A missing
  // anchor or a row hidden by the filter restarts the page.
  if (!p->anchor || providerFindId(p, providerRecordId(p, p->anchor)) != p->anchor) tableResetToFirst(t);
  // A cursor record that the filter now hides falls back to the first row shown.
  if (!tableSelectId(t, id)) tableResetToFirst(t);
  tableRefresh(t);
  // The whole top-level window is repainted, not just the table.
  if (Widget* window = widgetTopLevel(t)) widgetRedraw(window);
}

uint32_t managerNewId(RepositoryTableProvider* p) {
  uint32_t id = repositoryNextId(p->kind->name);
  while (id == 0 || providerChange(p, id) || providerFindId(p, id)) id++;
  return id;
}

int32_t managerRowCount(TableDataProvider* p) {
  int32_t rows = 0;
  if (p)
    for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr) rows++;
  return rows;
}

void managerClose(Widget* w) {
  // The window is hidden at once, while its destruction is left to the event manager, which
  // handles the posted event after this call.
  widgetHide(w);
  EventPayload payload;
  // The window travels in word[0]; the event names no target.
  payload.word[0] = reinterpret_cast<intptr_t>(w);
  eventPost(nullptr, kEventDestroyWindow, &payload);
}

void managerNotice(int32_t textId) {
  PromptRecord r;
  r.text = resString(textId);
  r.type = kPromptOk;
  // When the prompt cannot be created nothing is shown.
  if (MessagePrompt* p = promptCreate(&r, 0)) desktopShowAndFocus(desktopGet(), p);
}
