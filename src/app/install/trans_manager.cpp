/*
 * Builds and runs the list window for the transports of one delivery kind. classInit picks the
 * column layout for the kind, makes a TransManTableProvider and a TransManTable, lays them out
 * under a title, and then adds the TV/radio switch and, for satellites only, the satellite combo
 * box. Keys go through handleKeys, which opens the edit dialog, the delete prompt or the satellite
 * choice. Their callbacks carry the window's serial rather than its pointer and find the window
 * again through live_findAs. Every filter change passes through applyFilters, which hands both
 * filters to the provider and then refilters the table.
 */
#include "app/install/trans_manager.h"

#include <algorithm>

#include "app/channelbar/chman_provider.h"
#include "app/channelbar/satellite_selection.h"
#include "app/install/edit_transponder_dialog.h"
#include "app/install/installation.h"
#include "app/install/manager_window.h"
#include "app/install/record_lists.h"
#include "app/install/trans_manager_provider.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/switch_button.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_help.h"
#include "gui/windows/window_title.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"

namespace {

constexpr int32_t kRowHeight = 32;
constexpr int32_t kSwitchWidth = 130, kComboWidth = 300, kControlsHeight = 40;
// These are the symbol rates a new transponder starts with: the first for the satellite kind, the
// second for cable. Other kinds start at 0 (see openEditor).
constexpr int32_t kDefaultSymbolRate = 27500;
constexpr int32_t kDefaultCableRate = 6900;

// count says how many of the four column and header slots are in use, for example 2 for
// terrestrial and IP. The slots past it are left zeroed.
struct Layout {
  int32_t count;
  TableColumn columns[4];
  TableHeader headers[4];
};

// The layouts are built once and returned by reference. Any kind other than satellite, cable or
// terrestrial gets the IP layout.
const Layout& layoutOf(int32_t kind) {
  static const Layout kSatellite = {4,
                                    {{170, kAlignStart, kAlignCentre, kCellText, kTransColumnSatellite},
                                     {100, kAlignEnd, kAlignCentre, kCellNumber, kTransColumnFrequency},
                                     {70, kAlignCentre, kAlignCentre, kCellText, kTransColumnPolarisation},
                                     {180, kAlignEnd, kAlignCentre, kCellNumber, kTransColumnSymbolRate}},
                                    {{kHeaderString, STR_INST_SATELLITE},
                                     {kHeaderString, STR_INST_FREQ_SHORT},
                                     {kHeaderString, STR_INST_POL_SHORT},
                                     {kHeaderString, STR_INST_SYMBOL_RATE}}};
  static const Layout kCable = {
      3,
      {{180, kAlignEnd, kAlignCentre, kCellNumber, kTransColumnFrequency},
       {170, kAlignEnd, kAlignCentre, kCellNumber, kTransColumnSymbolRate},
       {170, kAlignCentre, kAlignCentre, kCellText, kTransColumnModulation}},
      {{kHeaderString, STR_FREQUENCY}, {kHeaderString, STR_INST_SYMBOL_RATE}, {kHeaderString, STR_INST_MODULATION}}};
  static const Layout kTerrestrial = {2,
                                      {{260, kAlignEnd, kAlignCentre, kCellNumber, kTransColumnFrequency},
                                       {260, kAlignCentre, kAlignCentre, kCellText, kTransColumnBandwidth}},
                                      {{kHeaderString, STR_FREQUENCY}, {kHeaderString, STR_INST_BANDWIDTH}}};
  static const Layout kIp = {2,
                             {{320, kAlignStart, kAlignCentre, kCellText, kTransColumnAddress},
                              {200, kAlignEnd, kAlignCentre, kCellNumber, kTransColumnPort}},
                             {{kHeaderString, STR_INST_ADDRESS}, {kHeaderString, STR_INST_PORT}}};
  return kind == kKindSatellite     ? kSatellite
         : kind == kKindCable       ? kCable
         : kind == kKindTerrestrial ? kTerrestrial
                                    : kIp;
}

// Cable and terrestrial share the multiplex-list title.
int32_t titleOf(int32_t kind) {
  return kind == kKindSatellite ? STR_INST_TRANSPONDER_LIST : kind == kKindIp ? STR_IP_STREAM_LIST : STR_MULTIPLEX_LIST;
}

// The tag carries the window's serial, not its address. A dialog, prompt or selection that answers
// after the window is gone gets null from managerOf, and its callback then does nothing.
void* tagOf(TransManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
TransManager* managerOf(void* tag) { return live_findAs<TransManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

// Only the five edited fields are copied and serial is left as it is, so an edited transport keeps
// its id.
void store(const TransponderFields& f, Transport* t) {
  t->satelliteId = f.satelliteId;
  t->frequency = f.frequency;
  t->symbolRate = f.symbolRate;
  t->fec = f.fec;
  t->polarisation = f.polarisation;
}

// The edit dialog calls this in add mode. The new record takes a fresh id from the provider. If
// the table refuses it, the record is deleted here; otherwise the cursor moves to it and the table
// is refiltered so the current filters apply to it as well.
void added(const TransponderFields& fields, void* tag) {
  TransManager* m = managerOf(tag);
  if (!m) return;
  auto* t = object_create<Transport>();
  if (!t) return;
  t->serial = managerNewId(m->provider);
  store(fields, t);
  if (!tableAddRecord(m->table, t)) {
    object_delete(t);
    return;
  }
  tableSelectId(m->table, t->serial);
  managerRefilter(m->table);
}

// Writes the dialog's fields into the record under the cursor. A missing window or record leaves
// everything unchanged, but the table is refiltered after a successful write.
void edited(const TransponderFields& fields, void* tag) {
  TransManager* m = managerOf(tag);
  Object* record = nullptr;
  if (!m || !tableRecord(m->table, m->table->cursor, 1, &record)) return;
  if (auto* t = object_as<Transport>(record)) store(fields, t);
  managerRefilter(m->table);  // an edit may take the transponder out of the satellite shown
}

// In add mode the fields start from defaults: the satellite of the transport under the cursor (0
// on an empty list), a symbol rate chosen by kind (cable gets 6900), and polarisation 1, which
// polarisationText shows as "H". In edit mode the fields copy the transport under the cursor, and
// if there is none the dialog does not open.
void openEditor(TransManager* m, bool add) {
  EditTransponderRecord r;
  r.titleId = add ? STR_INST_NEW_TRANSPONDER : STR_INST_EDIT_TRANSPONDER;
  r.kind = m->kind;
  r.done = add ? added : edited;
  r.userData = tagOf(m);
  Object* record = nullptr;
  const Transport* t = tableRecord(m->table, m->table->cursor, 0, &record) ? object_as<Transport>(record) : nullptr;
  if (add) {
    // A new transponder starts on the satellite of the one under the cursor.
    r.fields.satelliteId = t ? t->satelliteId : 0;
    r.fields.symbolRate = uint16_t(m->kind == kKindSatellite ? kDefaultSymbolRate
                                   : m->kind == kKindCable   ? kDefaultCableRate
                                                             : 0);
    r.fields.polarisation = 1;
  } else {
    if (!t) return;
    r.fields = {t->satelliteId, t->frequency, t->symbolRate, t->fec, t->polarisation};
  }
  if (EditTransponderDialog* d = editTransponderNew(&r)) desktopShowAndFocus(desktopGet(), d);
}

// Only answer 0 deletes. It deletes the row under the cursor at the moment the answer arrives,
// then refreshes the table.
void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  TransManager* m = managerOf(tag);
  if (!m || answer != 0) return;
  tableDeleteRow(m->table, m->table->cursor);
  tableRefresh(m->table);
}

void askDelete(TransManager* m) {
  // A cursor id of 0 means no transport is under the cursor, so no question is asked.
  if (tableCursorId(m->table) == 0) return;
  if (Prompt* p = promptYesNo(resString(STR_INST_DELETE_TRANSPONDER), deleteAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

// --- the filters ---

void applyFilters(TransManager* m) {
  // If the switch or the combo has not been built, the filters fall back to all transports and all
  // satellites.
  const int32_t carries = m->carries ? switchIndex(m->carries) : kCarriesAll;
  const int32_t chosen = m->satellites ? comboSelected(m->satellites) : 0;
  // Entry 0 is "all satellites" and maps to satellite 0. Every other entry holds a satellite
  // serial in its value; for example, entry 2 gives the serial of the second satellite listed.
  const uint32_t satellite = chosen > 0 ? uint32_t(m->satellites->options[size_t(chosen)].value) : 0;
  transManSetFilter(m->provider, satellite, carries);
  managerRefilter(m->table);
}

void carriesSwitched(SwitchButton*, int32_t, void* user) { applyFilters(static_cast<TransManager*>(user)); }
void satelliteCombo(ComboBox*, int32_t, void* user) { applyFilters(static_cast<TransManager*>(user)); }

// A satellite number of 0 or below means all satellites.
void satelliteChosen(int32_t satellite, const char16_t*, void* tag) {
  if (TransManager* m = managerOf(tag)) transManagerShowSatellite(m, satellite > 0 ? uint32_t(satellite) : 0);
}

// The combo box's entries: "all satellites" first, then every stored satellite.
bool buildSatelliteCombo(TransManager* m) {
  // ids and the caption vector grow in step, so combo entry i pairs ids[i] with caption i. Both
  // start with the "all satellites" entry, whose id is 0. The captions live in the window's
  // satelliteNames, which classDestroy deletes.
  std::vector<uint32_t> ids{0};
  m->satelliteNames->assign(1, resString(STR_ALL_SATELLITES));
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
    // Satellite records whose delivery system is not satellite are left out of the combo.
    if (deliveryOf(s->serial) != DeliverySystem::satellite) return;
    ids.push_back(s->serial);
    m->satelliteNames->emplace_back(s->name.begin(), s->name.end());
  });
  std::vector<MenuEntry> entries;
  for (size_t i = 0; i < ids.size(); i++)
    entries.push_back(MenuEntry{int32_t(ids[i]), 0, 0, (*m->satelliteNames)[i].c_str(), 0});
  ComboRecord r;
  r.width = kComboWidth;
  r.count = int32_t(entries.size());
  r.key = int32_t(kKeyList);
  r.options = entries.data();
  r.selected = satelliteCombo;
  r.userData = m;
  return (m->satellites = comboNew(&r)) != nullptr;
}

bool buildControls(TransManager* m) {
  static const SwitchOptionRecord kCarries[] = {{{0, 0, STR_INST_FILTER_ALL, 0, kCarriesAll}},
                                                {{0, 0, STR_MODE_TV, 0, kCarriesTv}},
                                                {{0, 0, STR_MODE_RADIO, 0, kCarriesRadio}}};
  // The switch has three options on the TV/RADIO key, and carriesSwitched receives the window as
  // user data.
  SwitchButtonRecord r{3, int32_t(kKeyTvRadio), kCapTvRadio, kCarries, carriesSwitched, m};
  if (!(m->carries = switchButtonNew(r))) return false;
  const Rect content = appContentRect(m);
  // managerControlsY takes the title made by managerLayout, so buildControls must run after it.
  const int32_t y = managerControlsY(m, m->title);
  m->carries->resize(kSwitchWidth, kControlsHeight);
  const int32_t left = widgetRect(m->table).x;
  containerAddChild(m, m->carries, left, y);
  // Other kinds leave satellites null. applyFilters, the LIST and EPG keys and
  // transManagerShowSatellite all check for that.
  if (m->kind != kKindSatellite) return true;
  if (!buildSatelliteCombo(m)) return false;
  m->satellites->resize(kComboWidth, kControlsHeight);
  // The combo is right-aligned with the same margin the table keeps on the left. With content at x
  // 40, width 1200 and the table at x 60, it goes to 40 + 1200 − 20 − 300 = 920, ending 20 short
  // of the right edge.
  containerAddChild(m, m->satellites, content.x + content.width - (left - content.x) - kComboWidth, y);
  return true;
}

// Only key presses are handled here; every other event and any unlisted key go on to the
// container. Red deletes, green adds and yellow edits. OK, BACK, EXIT and MENU all go to
// tableConfirmSave. TV/RADIO and LIST go straight to their control whatever has the focus, and
// LIST is swallowed when there is no combo.
int handleKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<TransManager*>(self);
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
    case kKeyBack:
    case kKeyExit:
    case kKeyMenu:
      tableConfirmSave(m->table, nullptr);
      return 1;
    case kKeyTvRadio:
      return listenerHandle(m->carries, event);
    case kKeyList:
      return m->satellites ? listenerHandle(m->satellites, event) : 1;
    case kKeyEpg:
      if (m->satellites) {
        const int32_t chosen = comboSelected(m->satellites);
        const Rect r = widgetRect(m->satellites);
        // The selection opens at the combo's position with the current satellite preselected, or
        // kAllSatellitesFilter when entry 0 is chosen. It answers through satelliteChosen.
        satelliteSelectionOpen(r.x, r.y,
                               chosen > 0 ? m->satellites->options[size_t(chosen)].value : kAllSatellitesFilter,
                               satelliteChosen, tagOf(m));
      }
      return 1;
    default:
      return containerHandleEvent(self, event);
  }
}

}  // namespace

// Returns 0 when the argument is missing or any step fails. The help block chosen by kind can only
// raise the window's help height above the record's default. The columns must be set before
// managerLayout places the table, and the controls are built after it, since they are placed from
// the title and the table's position.
int TransManager::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const int32_t kind = *static_cast<int32_t*>(argument);
  const HelpDescription& help = kind == kKindSatellite ? kSatTransManagerHelp : kTransManagerHelp;
  AppWindowRecord window;
  window.helpHeight = std::max(window.helpHeight, helpHeightFor(help));
  if (!object_initAsParent(self, &window, kClassId)) return 0;
  auto* m = static_cast<TransManager*>(self);
  m->kind = kind;
  m->handleEvent = handleKeys;
  m->satelliteNames = new std::vector<std::u16string>();
  if (!(m->provider = transManProviderNew(m->kind)) || !(m->table = object_create<TransManTable>())) return 0;
  const Layout& layout = layoutOf(m->kind);
  m->table->setColumns(layout.count, layout.columns);
  m->table->setRows(1, kRowHeight);
  tableSetHeaders(m->table, layout.headers);
  if (!(m->title = managerLayout(m, titleOf(m->kind), m->table, m->provider, kControlsHeight))) return 0;
  if (!buildControls(m)) return 0;
  widgetSetHelp(m->table, &help);
  return 1;
}

// Tears down the widgets, frees the provider and the caption vector, then clears each pointer.
void TransManager::classDestroy(Object* self) {
  auto* m = static_cast<TransManager*>(self);
  widgetDestroy(m->table);
  widgetDestroy(m->title);
  widgetDestroy(m->carries);
  widgetDestroy(m->satellites);
  object_delete(m->provider);
  delete m->satelliteNames;
  m->table = nullptr;
  m->title = nullptr;
  m->provider = nullptr;
  m->carries = nullptr;
  m->satellites = nullptr;
  m->satelliteNames = nullptr;
}

// The count comes from the provider, for example "12 transports".
std::string TransManager::shownText() const { return std::to_string(managerRowCount(provider)) + " transports"; }

// Looks for the combo entry whose value is the satellite, starting past entry 0. An unknown
// satellite, or 0, leaves index 0 (all satellites). applyFilters then reads the selection back, so
// the combo and the filter agree.
void transManagerShowSatellite(TransManager* m, uint32_t satellite) {
  if (!m || !m->satellites) return;
  int32_t index = 0;
  for (size_t i = 1; i < m->satellites->options.size(); i++)
    if (uint32_t(m->satellites->options[i].value) == satellite) index = int32_t(i);
  comboSelect(m->satellites, index);
  applyFilters(m);
}

bool transManagerOpen(int32_t kind) {
  // The kind is passed by address and read during classInit.
  TransManager* m = object_create<TransManager>(&kind);
  return m && desktopShowAndFocus(desktopGet(), m);
}
