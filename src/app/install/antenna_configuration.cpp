/*
 * Lists the LNBs in a four-column table and lets the user add, edit or delete them. It also edits
 * each LNB's single-cable settings and its positioner. Editing happens in separate dialogs, whose
 * callbacks receive the window's serial rather than a pointer. Each callback finds the window
 * again through the live objects and changes the LNB under the table cursor. When the window is a
 * wizard page, OK commits the table and goes on, while BACK and EXIT discard the provider's
 * changes before the wizard is told.
 */
#include "app/install/antenna_configuration.h"

#include "app/install/antenna_edit_dialog.h"
#include "app/install/lnb_provider.h"
#include "app/install/manager_window.h"
#include "app/install/motor_dialogs.h"
#include "app/install/motor_positions.h"
#include "app/install/satcr_edit_dialog.h"
#include "app/install/wizard_page.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

constexpr int32_t kRowHeight = 32;
// The oscillators tell the LNB's type: one frequency for a single-oscillator LNB, two for a universal one.
// Narrow number columns leave the oscillators ("10600/10600") and the satellite names their room.
const TableColumn kColumns[] = {{84, kAlignCentre, kAlignCentre, kCellNumber, kLnbColumnInput},
                                {66, kAlignCentre, kAlignCentre, kCellNumber, kLnbColumnNumber},
                                {172, kAlignCentre, kAlignCentre, kCellText, kLnbColumnOscillators},
                                {228, kAlignStart, kAlignCentre, kCellText, kLnbColumnSatellite}};
// The headers follow the column order above.
const TableHeader kHeaders[] = {{kHeaderString, STR_INST_TUNER},
                                {kHeaderString, STR_INST_LNB},
                                {kHeaderString, STR_INST_LOF},
                                {kHeaderString, STR_INST_SATELLITE}};

// The help: yellow (or OK) edits, red deletes, green adds, EXIT closes; blue the single-cable
// settings, INFO the positioner (positions or dish angle), TEXT a motor's limits. Each caption has the
// room of its widest translation; the last of a row reaches to the bar's end.
const HelpItem kEditItems[] = {{kHelpIcon, kCapYellow, 4},
                               {kHelpText, STR_HELP_EDIT, 17},
                               {kHelpIcon, kCapRed, 4},
                               {kHelpText, STR_INST_HELP_DELETE, 16},
                               {kHelpIcon, kCapGreen, 4},
                               {kHelpText, STR_INST_HELP_NEW, 14},
                               {kHelpIcon, kCapExit, 4},
                               {kHelpText, STR_INST_HELP_CLOSE, 14},
                               {kHelpEnd, 0, 0}};
const HelpItem kLnbItems[] = {{kHelpIcon, kCapBlue, 4}, {kHelpText, STR_INST_HELP_SINGLE_CABLE, 19},
                              {kHelpIcon, kCapInfo, 4}, {kHelpText, STR_INST_POSITIONER, 21},
                              {kHelpIcon, kCapText, 4}, {kHelpText, STR_INST_HELP_LIMITS, 14},
                              {kHelpEnd, 0, 0}};
// Each count is the number of items before the kHelpEnd marker: 8 in the edit row and 6 in the LNB
// row.
const HelpRow kHelpRows[] = {{kEditItems, 8}, {kLnbItems, 6}};
const HelpDescription kHelp = {kHelpRows, 2};

// The serial, not the pointer, travels through dialogs and prompts. A callback that comes after
// the window is gone finds no window and does nothing.
void* tagOf(AntennaConfiguration* a) { return reinterpret_cast<void*>(uintptr_t(a->serial)); }
AntennaConfiguration* windowOf(void* tag) {
  return live_findAs<AntennaConfiguration>(uint32_t(reinterpret_cast<uintptr_t>(tag)));
}

void edited(const AntennaFields& fields, void* tag) {
  AntennaConfiguration* a = windowOf(tag);
  if (!a) return;
  Object* record = nullptr;
  // A nonzero newLnb means the editor was opened for adding. Otherwise the fields go to the record
  // under the cursor.
  if (a->newLnb) {
    auto* l = recordNew<LNB>(a->newLnb);
    if (!l) return;
    l->creation = a->newLnb >> 16;
    antennaStore(fields, l);
    // A record the table refuses is deleted here, and nothing else changes.
    if (!tableAddRecord(a->table, l)) {
      object_delete(l);
      return;
    }
    // The new row is selected first, because the served satellite below is stored for the cursor's
    // id.
    tableSelectId(a->table, l->serial);
  } else if (tableRecord(a->table, a->table->cursor, 1, &record)) {
    if (auto* l = object_as<LNB>(record)) antennaStore(fields, l);
  } else {
    return;
  }
  lnbSetServedSatellite(a->provider, tableCursorId(a->table), fields.satelliteId);
  tableRefresh(a->table);
}

void openEditor(AntennaConfiguration* a, bool add) {
  Object* record = nullptr;
  const LNB* l = tableRecord(a->table, a->table->cursor, 0, &record) ? object_as<LNB>(record) : nullptr;
  AntennaEditRecord r;
  r.done = edited;
  r.userData = tagOf(a);
  // newLnb is reset on every opening, so an earlier add cannot turn an edit into an add.
  a->newLnb = 0;
  if (add) {
    // A new LNB takes the input of the LNB under the cursor, or 0 with an empty table. If no id is
    // available, no dialog opens.
    if (!(a->newLnb = lnbNewId(a->provider, l ? l->input() : 0))) return;
  } else {
    if (!l) return;
    r.fields = antennaFieldsOf(*l);
    r.fields.satelliteId = lnbServedSatellite(a->provider, l->serial);
  }
  if (AntennaEditDialog* d = antennaEditNew(&r)) desktopShowAndFocus(desktopGet(), d);
}

void singleCableEdited(const SatCrFields& fields, void* tag) {
  AntennaConfiguration* a = windowOf(tag);
  Object* record = nullptr;
  // The record is fetched with the same write flag 1 used by cursorLnbForWriting.
  if (!a || !tableRecord(a->table, a->table->cursor, 1, &record)) return;
  if (auto* l = object_as<LNB>(record)) satCrStore(fields, l);
  tableRefresh(a->table);
}

// The single-cable settings of the LNB under the cursor, stored with the LNBs.
void openSingleCable(AntennaConfiguration* a) {
  Object* record = nullptr;
  const LNB* l = tableRecord(a->table, a->table->cursor, 0, &record) ? object_as<LNB>(record) : nullptr;
  if (!l) return;
  SatCrEditRecord r;
  r.fields = satCrFieldsOf(*l);
  r.done = singleCableEdited;
  r.userData = tagOf(a);
  if (SatCREditDialog* d = satCrEditNew(&r)) desktopShowAndFocus(desktopGet(), d);
}

// The LNB under the cursor, for writing: changes are stored with the LNBs.
LNB* cursorLnbForWriting(AntennaConfiguration* a) {
  Object* record = nullptr;
  return tableRecord(a->table, a->table->cursor, 1, &record) ? object_as<LNB>(record) : nullptr;
}

void motorEdited(const MotorFields& fields, void* tag) {
  AntennaConfiguration* a = windowOf(tag);
  if (LNB* l = a ? cursorLnbForWriting(a) : nullptr) motorStore(fields, l);
}

void positionsEdited(const MotorPositions& positions, void* tag) {
  AntennaConfiguration* a = windowOf(tag);
  // All kMotorPositions entries are copied back, replacing the stored ones.
  if (LNB* l = a ? cursorLnbForWriting(a) : nullptr)
    for (int32_t i = 0; i < kMotorPositions; i++) l->positions[i] = positions[size_t(i)];
}

// INFO: the stored positions of a DiSEqC 1.2 motor or the offset of a USALS positioner; TEXT: the
// limits of a DiSEqC 1.2 motor. An LNB without that positioner says so.
void openPositioner(AntennaConfiguration* a, bool limits) {
  Object* record = nullptr;
  const LNB* l = tableRecord(a->table, a->table->cursor, 0, &record) ? object_as<LNB>(record) : nullptr;
  if (!l) return;
  Dialog* d = nullptr;
  // Positioner 2 opens the position list on INFO and the limits on TEXT. Positioner 3 opens the
  // angle editor on INFO only. Every other case, including 3 with TEXT, gets the notice.
  if (l->positioner == 2 && !limits) {
    MotorPositionRecord r;
    for (int32_t i = 0; i < kMotorPositions; i++) r.positions[size_t(i)] = l->positions[i];
    r.done = positionsEdited;
    r.userData = tagOf(a);
    d = object_create<MotorPositionDialog>(&r);
  } else if ((l->positioner == 2 && limits) || (l->positioner == 3 && !limits)) {
    MotorEditRecord r;
    r.fields = motorFieldsOf(*l);
    r.done = motorEdited;
    r.userData = tagOf(a);
    if (limits)
      d = object_create<EditMotorDialog>(&r);
    else
      d = object_create<EditAngleDialog>(&r);
  } else {
    managerNotice(STR_INST_NO_POSITIONER);
    return;
  }
  if (d) desktopShowAndFocus(desktopGet(), d);
}

void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  AntennaConfiguration* a = windowOf(tag);
  // Only answer 0 deletes the row under the cursor.
  if (!a || answer != 0) return;
  tableDeleteRow(a->table, a->table->cursor);
  tableRefresh(a->table);
}

// As a page of the wizard: OK stores the LNBs and goes on, BACK and EXIT leave them as they were.
int handlePageKeys(AntennaConfiguration* a, intptr_t key) {
  // A key that is not a wizard key falls through to the ordinary handling.
  const int32_t kind = wizardKindOfKey(key);
  if (!kind) return 0;
  // A failed commit shows a notice and keeps the page open, so the user can try again.
  if (kind == kWizardNext && !tableCommit(a->table)) {
    managerNotice(STR_SAVE_FAILED);
    return 1;
  }
  // Any wizard key other than next throws away the uncommitted changes before the window closes.
  if (kind != kWizardNext) providerDiscardChanges(a->provider);
  managerClose(a);
  wizardPost(kind);
  return 1;
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* a = static_cast<AntennaConfiguration*>(self);
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  // On a wizard page the wizard keys win over the table keys below.
  if (wizardIsPage(a) && handlePageKeys(a, event->p[0])) return 1;
  switch (event->p[0]) {
    case kKeyColour1:
      // No delete prompt is shown when the cursor row has id 0.
      if (tableCursorId(a->table) != 0)
        if (Prompt* p = promptYesNo(resString(STR_INST_DELETE_LNB), deleteAnswered, tagOf(a)))
          desktopShowAndFocus(desktopGet(), p);
      return 1;
    case kKeyColour2:
      openEditor(a, true);
      return 1;
    case kKeyOk:
    case kKeyColour3:
      openEditor(a, false);
      return 1;
    case kKeyColour4:
      openSingleCable(a);
      return 1;
    case kKeyInfo:
    case kKeyText:
      openPositioner(a, event->p[0] == kKeyText);
      return 1;
    case kKeyBack:
    case kKeyExit:
    case kKeyMenu:
      // Outside the wizard these keys go through tableConfirmSave instead of closing the window
      // directly.
      tableConfirmSave(a->table, nullptr);
      return 1;
    default:
      return containerHandleEvent(self, event);
  }
}

}  // namespace

int AntennaConfiguration::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* a = static_cast<AntennaConfiguration*>(self);
  a->handleEvent = handleKeys;
  // The provider and the table must both exist before the columns and the layout are set. Either
  // failing fails the init.
  if (!(a->provider = lnbProviderNew()) || !(a->table = object_create<Table>())) return 0;
  a->table->setColumns(4, kColumns);
  a->table->setRows(1, kRowHeight);
  tableSetHeaders(a->table, kHeaders);
  if (!(a->title = managerLayout(a, STR_INST_ANTENNA_SETTINGS, a->table, a->provider))) return 0;
  widgetSetHelp(a->table, &kHelp);
  return 1;
}

void AntennaConfiguration::classDestroy(Object* self) {
  auto* a = static_cast<AntennaConfiguration*>(self);
  // The widgets are destroyed before the provider they show is deleted. The members are then
  // cleared.
  widgetDestroy(a->table);
  widgetDestroy(a->title);
  object_delete(a->provider);
  a->table = nullptr;
  a->title = nullptr;
  a->provider = nullptr;
}

// The count comes from the provider, not from the table's rows.
std::string AntennaConfiguration::shownText() const { return std::to_string(managerRowCount(provider)) + " LNBs"; }

// Fails when the window cannot be created or shown.
bool antennaConfigurationOpen() {
  AntennaConfiguration* a = object_create<AntennaConfiguration>();
  return a && desktopShowAndFocus(desktopGet(), a);
}
