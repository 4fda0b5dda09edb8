/*
 * Builds the satellite list window: a two-column table fed by SatManTableProvider, a title from
 * managerLayout, and a filter combo box on the controls row. handleKeys maps the colour keys to
 * delete, add and edit; add and edit go through EditSatelliteDialog, whose callbacks change only
 * the table's pending records. OK commits them through tableCommit and then closes; BACK, EXIT and
 * MENU discard them first. Callbacks handed to other windows carry the window's serial rather than
 * its pointer and look it up again, so an answer that arrives after the window is gone does
 * nothing.
 */
#include "app/install/sat_manager.h"

#include "app/install/edit_satellite_dialog.h"
#include "app/install/manager_window.h"
#include "app/install/sat_manager_provider.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "store/channels/records.h"

namespace {

// The combo box height is also passed to managerLayout as the height of the controls row.
constexpr int32_t kRowHeight = 32;
constexpr int32_t kFilterWidth = 340, kControlsHeight = 40;
// Widths 380 and 140. The last field is the SatColumn that the provider's getValue answers for.
const TableColumn kColumns[] = {{380, kAlignStart, kAlignCentre, kCellText, kSatColumnName},
                                {140, kAlignEnd, kAlignCentre, kCellText, kSatColumnPosition}};
const TableHeader kHeaders[] = {{kHeaderString, STR_NAME}, {kHeaderString, STR_INST_POSITION}};

// Callbacks name the window by serial: it may be gone when they run.
void* tagOf(SatManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
// A null result means no live SatManager has that serial; every callback below returns early then.
SatManager* managerOf(void* tag) { return live_findAs<SatManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

// Adds a new satellite only to the table's pending records. It is stored on OK, with an id taken
// from managerNewId.
void added(const SatelliteFields& fields, void* tag) {
  SatManager* m = managerOf(tag);
  if (!m) return;
  auto* s = object_create<Satellite>();
  if (!s) return;
  s->serial = managerNewId(m->provider);
  s->name = fields.name.c_str();
  s->position = fields.position;
  // The table refused the record, so it is deleted here.
  if (!tableAddRecord(m->table, s)) {
    object_delete(s);
    return;
  }
  // The cursor moves to the new row by its id, then the shown rows are worked out again for the
  // current filter.
  tableSelectId(m->table, s->serial);
  managerRefilter(m->table);
}

void edited(const SatelliteFields& fields, void* tag) {
  SatManager* m = managerOf(tag);
  Object* record = nullptr;
  // The record changed is whichever row holds the cursor when the dialog finishes, not necessarily
  // the one the dialog opened on.
  if (!m || !tableRecord(m->table, m->table->cursor, 1, &record)) return;
  auto* s = object_as<Satellite>(record);
  if (!s) return;
  s->name = fields.name.c_str();
  s->position = fields.position;
  // Name and position change in place, so only a refresh follows, without a refilter.
  tableRefresh(m->table);
}

// For an edit, the dialog starts from the satellite under the cursor; with none there, no dialog
// opens.
void openEditor(SatManager* m, bool add) {
  EditSatelliteRecord r;
  r.titleId = add ? STR_INST_NEW_SATELLITE : STR_INST_EDIT_SATELLITE;
  r.done = add ? added : edited;
  r.userData = tagOf(m);
  if (!add) {
    Object* record = nullptr;
    const Satellite* s = tableRecord(m->table, m->table->cursor, 0, &record) ? object_as<Satellite>(record) : nullptr;
    if (!s) return;
    r.fields.name = s->name.c_str();
    r.fields.position = s->position;
  }
  // The dialog is shown only if it could be made; a failure is not reported.
  if (EditSatelliteDialog* d = editSatelliteNew(&r)) desktopShowAndFocus(desktopGet(), d);
}

void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  SatManager* m = managerOf(tag);
  // Answer 0 is taken as yes; any other answer, or a window that is gone, leaves the row.
  if (!m || answer != 0) return;
  // Deletes the row under the cursor at the time of the answer. The deletion stays pending until
  // OK.
  tableDeleteRow(m->table, m->table->cursor);
  tableRefresh(m->table);
}

void askDelete(SatManager* m) {
  // A cursor id of 0 means no satellite is selected, so no question is asked.
  if (tableCursorId(m->table) == 0) return;
  if (Prompt* p = promptYesNo(resString(STR_INST_DELETE_SATELLITE), deleteAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

void filterChosen(ComboBox*, int32_t value, void* user) {
  // A raw pointer is enough here because the combo box is a child that classDestroy destroys with
  // the window.
  auto* m = static_cast<SatManager*>(user);
  satManSetFilter(m->provider, value);
  managerRefilter(m->table);
}

bool buildFilter(SatManager* m) {
  // Entry ids are the SatFilter values that filterChosen passes to satManSetFilter.
  static const MenuEntry kFilters[] = {{kSatAll, 0, STR_ALL_SATELLITES, nullptr, 0},
                                       {kSatOnAntenna, 0, STR_INST_ON_ANTENNA, nullptr, 0},
                                       {kSatNotOnAntenna, 0, STR_INST_NOT_ON_ANTENNA, nullptr, 0}};
  ComboRecord r;
  r.width = kFilterWidth;
  r.count = 3;
  // The combo box answers LIST, which handleKeys forwards to it.
  r.key = int32_t(kKeyList);
  r.options = kFilters;
  r.selected = filterChosen;
  r.userData = m;
  // A failed creation makes classInit fail.
  if (!(m->filter = comboNew(&r))) return false;
  m->filter->resize(kFilterWidth, kControlsHeight);
  // Placed at the table's left edge, at the height managerControlsY gives below the title.
  containerAddChild(m, m->filter, widgetRect(m->table).x, managerControlsY(m, m->title));
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<SatManager*>(self);
  // Only key presses are handled here; any other event, or any other key state, goes to the
  // container.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  switch (event->p[0]) {
    case kKeyColour1:
      askDelete(m);
      return 1;
    case kKeyColour2:
      openEditor(m, true);
      return 1;
    case kKeyColour3:
      openEditor(m, false);
      return 1;
    case kKeyOk:
      // A failed commit keeps the window open and shows a notice.
      if (tableCommit(m->table))
        managerClose(m);
      else
        managerNotice(STR_SAVE_FAILED);
      return 1;
    case kKeyBack:
    case kKeyExit:
    case kKeyMenu:
      providerDiscardChanges(m->provider);
      managerClose(m);
      return 1;
    case kKeyList:
      return listenerHandle(m->filter, event);
    default:
      return containerHandleEvent(self, event);
  }
}

}  // namespace

int SatManager::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* m = static_cast<SatManager*>(self);
  m->handleEvent = handleKeys;
  // Provider and table must exist before managerLayout, and buildFilter reads the table's rect, so
  // it runs after the layout.
  if (!(m->provider = satManProviderNew()) || !(m->table = object_create<SatManTable>())) return 0;
  m->table->setColumns(2, kColumns);
  m->table->setRows(1, kRowHeight);
  tableSetHeaders(m->table, kHeaders);
  if (!(m->title = managerLayout(m, STR_INST_SATELLITE_LIST, m->table, m->provider, kControlsHeight))) return 0;
  if (!buildFilter(m)) return 0;
  widgetSetHelp(m->table, &kSatManagerHelp);
  return 1;
}

void SatManager::classDestroy(Object* self) {
  auto* m = static_cast<SatManager*>(self);
  widgetDestroy(m->table);
  widgetDestroy(m->title);
  widgetDestroy(m->filter);
  object_delete(m->provider);
  m->filter = nullptr;
  m->table = nullptr;
  m->title = nullptr;
  m->provider = nullptr;
}

// The count comes from managerRowCount on the provider.
std::string SatManager::shownText() const { return std::to_string(managerRowCount(provider)) + " satellites"; }

bool satManagerOpen() {
  SatManager* m = object_create<SatManager>();
  // False when creation fails or when the desktop does not show the window.
  return m && desktopShowAndFocus(desktopGet(), m);
}
