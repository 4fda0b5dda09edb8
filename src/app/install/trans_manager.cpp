#include "app/install/trans_manager.h"

#include "app/install/edit_transponder_dialog.h"
#include "app/install/installation.h"
#include "app/install/manager_window.h"
#include "app/install/trans_manager_provider.h"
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

namespace {

constexpr int32_t kRowHeight = 32;
constexpr int32_t kDefaultSymbolRate = 27500;
constexpr int32_t kDefaultCableRate = 6900;

struct Layout {
  int32_t count;
  TableColumn columns[4];
  TableHeader headers[4];
};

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

int32_t titleOf(int32_t kind) {
  return kind == kKindSatellite ? STR_INST_TRANSPONDER_LIST : kind == kKindIp ? STR_IP_STREAM_LIST : STR_MULTIPLEX_LIST;
}

void* tagOf(TransManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
TransManager* managerOf(void* tag) { return live_findAs<TransManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

void store(const TransponderFields& f, Transport* t) {
  t->satelliteId = f.satelliteId;
  t->frequency = f.frequency;
  t->symbolRate = f.symbolRate;
  t->fec = f.fec;
  t->polarisation = f.polarisation;
}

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
  tableRefresh(m->table);
}

void edited(const TransponderFields& fields, void* tag) {
  TransManager* m = managerOf(tag);
  Object* record = nullptr;
  if (!m || !tableRecord(m->table, m->table->cursor, 1, &record)) return;
  if (auto* t = object_as<Transport>(record)) store(fields, t);
  tableRefresh(m->table);
}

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

void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  TransManager* m = managerOf(tag);
  if (!m || answer != 0) return;
  tableDeleteRow(m->table, m->table->cursor);
  tableRefresh(m->table);
}

void askDelete(TransManager* m) {
  if (tableCursorId(m->table) == 0) return;
  if (Prompt* p = promptYesNo(resString(STR_INST_DELETE_TRANSPONDER), deleteAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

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
    default:
      return containerHandleEvent(self, event);
  }
}

}  // namespace

int TransManager::classInit(Object* self, void* argument) {
  if (!argument || !object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* m = static_cast<TransManager*>(self);
  m->kind = *static_cast<int32_t*>(argument);
  m->handleEvent = handleKeys;
  if (!(m->provider = transManProviderNew(m->kind)) || !(m->table = object_create<TransManTable>())) return 0;
  const Layout& layout = layoutOf(m->kind);
  m->table->setColumns(layout.count, layout.columns);
  m->table->setRows(1, kRowHeight);
  tableSetHeaders(m->table, layout.headers);
  if (!(m->title = managerLayout(m, titleOf(m->kind), m->table, m->provider))) return 0;
  widgetSetHelp(m->table, &kManagerHelp);
  return 1;
}

void TransManager::classDestroy(Object* self) {
  auto* m = static_cast<TransManager*>(self);
  widgetDestroy(m->table);
  widgetDestroy(m->title);
  object_delete(m->provider);
  m->table = nullptr;
  m->title = nullptr;
  m->provider = nullptr;
}

std::string TransManager::shownText() const { return std::to_string(managerRowCount(provider)) + " transports"; }

bool transManagerOpen(int32_t kind) {
  TransManager* m = object_create<TransManager>(&kind);
  return m && desktopShowAndFocus(desktopGet(), m);
}
