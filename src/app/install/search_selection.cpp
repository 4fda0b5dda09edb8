/*
 * Two dialogs let the user mark the satellites to search and, within those, the transponders. Each
 * dialog fills a SelectionRows with ids, texts and marks, and its provider walks those rows for
 * the table. OK toggles the mark of the row under the cursor. EXIT or BACK hands the marked ids to
 * the ChannelSearch found again by its serial, then closes. The transponder dialog lists only the
 * transports of the satellites already chosen in the search, so it depends on the satellite choice
 * made before it.
 */
#include "app/install/search_selection.h"

#include <algorithm>
#include <cstdio>

#include "app/install/channel_search.h"
#include "app/install/edit_form.h"
#include "app/install/record_lists.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"

namespace {

// Eight rows are visible at once, each 32 high, and this sets the table's height and so the
// dialog's fitted height.
constexpr int32_t kRows = 8, kRowHeight = 32;
const char16_t kMark[] = u"\u2713";
// The last field of each column is the id that SelectionRows::getValue switches on: the name
// column is 400 wide and the mark column 40.
const TableColumn kColumns[] = {{400, kAlignStart, kAlignCentre, kCellText, kSelectionName},
                                {40, kAlignCentre, kAlignCentre, kCellText, kSelectionMark}};

// Each byte becomes one char16_t, which suits only the ASCII that snprintf writes below.
std::u16string ascii16(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Shared setup for both dialogs. It fails before any initialisation when there is no search
// window. It keeps only the window's serial, so a window closed in the meantime is found missing
// at hand-over rather than dangling. The table is centred across the inner rect.
template <class D>
bool dialogInit(D* d, int32_t titleId, ChannelSearch* search) {
  DialogRecord r;
  r.titleId = titleId;
  r.width = kEditDialogWidth;
  r.height = 400;
  r.helpHeight = kEditHelpHeight;
  r.okCloses = 0;
  if (!search || !object_initAsParent(d, &r, D::kClassId)) return false;
  d->search = search->serial;
  if (!(d->table = tableNew(2, kColumns, kRows, kRowHeight))) return false;
  dialogFitContent(d, kEditDialogWidth - 16, widgetRect(d->table).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->table, inner.x + (inner.width - widgetRect(d->table).width) / 2, inner.y + 4);
  return true;
}

// Called only after the rows are filled, so the table's first walk over the provider already sees
// every row.
template <class D>
void attach(D* d) {
  tableSetProvider(d->table, d->provider);
  containerSetFocusChild(d, d->table);
}

// OK toggles the mark of the row under the cursor; EXIT and BACK close, handing the marks over.
template <class D>
int handleSelection(EventListener* self, const UiEvent* event, void (*hand)(ChannelSearch*, std::vector<uint32_t>)) {
  auto* d = static_cast<D*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    const intptr_t key = event->p[0];
    if (key == kKeyOk) {
      const int32_t index = d->provider->rows.indexOf(tableRowPos(d->table, d->table->cursor));
      if (index >= 0) d->provider->rows.marked[size_t(index)] = !d->provider->rows.marked[size_t(index)];
      tableRefresh(d->table);
      return 1;
    }
    if (key == kKeyBack || isExitKey(key)) {
      if (auto* s = live_findAs<ChannelSearch>(d->search)) hand(s, d->provider->rows.markedIds());
      dialogClose(d, 1);
      return 1;
    }
  }
  return dialogHandleEvent(self, event);
}

// These bind each dialog class to the search setter that receives its marked ids.
int satelliteKeys(EventListener* self, const UiEvent* event) {
  return handleSelection<CSSatelliteSelectionDialog>(self, event, channelSearchSetSatellites);
}
int transponderKeys(EventListener* self, const UiEvent* event) {
  return handleSelection<CSTransSelectionDialog>(self, event, channelSearchSetTransponders);
}

// Joins the texts of the marked rows in row order with " | ". For example, with marks on rows A
// and C the result is "A | C". The result is empty when nothing is marked or the provider was
// never created.
template <class D>
std::string marksText(const D* d) {
  std::string text;
  if (!d->provider) return text;
  for (size_t i = 0; i < d->provider->rows.ids.size(); i++)
    if (d->provider->rows.marked[i])
      text += (text.empty() ? "" : " | ") +
              std::string(d->provider->rows.texts[i].begin(), d->provider->rows.texts[i].end());
  return text;
}

}  // namespace

// Returns 0 for a position outside the rows or an unknown column. The text pointer refers into
// texts, so it stays usable only while the rows are unchanged.
int SelectionRows::getValue(TablePos pos, int32_t column, const void** out) const {
  const int32_t index = indexOf(pos);
  if (index < 0) return 0;
  if (column == kSelectionName) {
    *out = texts[size_t(index)].c_str();
    return 1;
  }
  if (column == kSelectionMark) {
    *out = marked[size_t(index)] ? kMark : u"";
    return 1;
  }
  return 0;
}

int32_t SelectionRows::indexOf(TablePos pos) const {
  // Positions are index + 1, so null (0) never names a row. For example, position 3 gives index 2,
  // and anything beyond ids.size() gives -1.
  const intptr_t index = reinterpret_cast<intptr_t>(pos) - 1;
  return index >= 0 && index < intptr_t(ids.size()) ? int32_t(index) : -1;
}

// A null position starts at the first row whatever `by` is, which is how first() works. A stale
// position yields null. With 3 rows, position 3 stepped by 1 gives index 3, which is out of range,
// so the result is null; stepped by -1 it gives position 2.
TablePos SelectionRows::step(TablePos pos, int32_t by) const {
  const intptr_t index = pos ? indexOf(pos) + by : 0;
  if (pos && indexOf(pos) < 0) return nullptr;
  return index >= 0 && index < intptr_t(ids.size()) ? reinterpret_cast<TablePos>(index + 1) : nullptr;
}

std::vector<uint32_t> SelectionRows::markedIds() const {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < ids.size(); i++)
    if (marked[i]) out.push_back(ids[i]);
  return out;
}

// The position is first moved `offset` rows by providerStep, then looked up in the rows.
int SatSelectionProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  return rows.getValue(providerStep(this, pos, offset), column, out);
}
int TransSelectionProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  return rows.getValue(providerStep(this, pos, offset), column, out);
}

// Only records whose delivery is a real satellite are listed. A row starts marked when the search
// already holds its serial, so reopening shows the earlier choice.
int CSSatelliteSelectionDialog::classInit(Object* self, void* argument) {
  auto* d = static_cast<CSSatelliteSelectionDialog*>(self);
  auto* search = object_as<ChannelSearch>(static_cast<Object*>(argument));
  if (!dialogInit(d, STR_SEARCH_SELECT_SATELLITES, search)) return 0;
  d->handleEvent = satelliteKeys;
  if (!(d->provider = object_create<SatSelectionProvider>())) return 0;
  SelectionRows& rows = d->provider->rows;
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
    if (deliveryOf(s->serial) != DeliverySystem::satellite) return;
    rows.ids.push_back(s->serial);
    rows.texts.emplace_back(s->name.c_str());
    rows.marked.push_back(std::find(search->satellites.begin(), search->satellites.end(), s->serial) !=
                          search->satellites.end());
  });
  attach(d);
  return 1;
}

// The table, which reads the provider, goes before the provider itself.
void CSSatelliteSelectionDialog::classDestroy(Object* self) {
  auto* d = static_cast<CSSatelliteSelectionDialog*>(self);
  widgetDestroy(d->table);
  object_delete(d->provider);
  d->table = nullptr;
  d->provider = nullptr;
}

std::string CSSatelliteSelectionDialog::shownText() const { return marksText(this); }

int CSTransSelectionDialog::classInit(Object* self, void* argument) {
  auto* d = static_cast<CSTransSelectionDialog*>(self);
  // The search pointer is dereferenced below only because dialogInit already rejected a null one.
  auto* search = object_as<ChannelSearch>(static_cast<Object*>(argument));
  if (!dialogInit(d, STR_SEARCH_SELECT_TRANSPONDERS, search)) return 0;
  d->handleEvent = transponderKeys;
  if (!(d->provider = object_create<TransSelectionProvider>())) return 0;
  SelectionRows& rows = d->provider->rows;
  // Rows follow the search's satellite order, and within each satellite the frequency order that
  // mode 1 with one satellite returns. No chosen satellite gives an empty table.
  for (uint32_t satellite : search->satellites) {
    RecordRef<Satellite> sat = satelliteById(satellite);
    SearchOptions o;
    o.mode = kModeSatellites;
    o.satellites = {satellite};
    for (uint32_t id : searchTransports(o)) {
      RecordRef<Transport> t = transportById(id);
      // A transport id whose record is gone is skipped, so ids and rows stay in step.
      if (!t) continue;
      char buffer[48];
      // Polarisation 1 shows as H and any other value as V. For example, 11494, 1 and 22000 append
      // " 11494 H 22000" to the satellite name.
      std::snprintf(buffer, sizeof buffer, " %u %c %u", t->frequency, t->polarisation == 1 ? 'H' : 'V',
                    unsigned(t->symbolRate));
      rows.ids.push_back(id);
      rows.texts.push_back((sat ? std::u16string(sat->name.c_str()) : std::u16string()) + ascii16(buffer));
      rows.marked.push_back(std::find(search->transponders.begin(), search->transponders.end(), id) !=
                            search->transponders.end());
    }
  }
  attach(d);
  return 1;
}

void CSTransSelectionDialog::classDestroy(Object* self) {
  auto* d = static_cast<CSTransSelectionDialog*>(self);
  widgetDestroy(d->table);
  object_delete(d->provider);
  d->table = nullptr;
  d->provider = nullptr;
}

std::string CSTransSelectionDialog::shownText() const { return marksText(this); }

bool satelliteSelectionOpen(ChannelSearch* search) {
  // Returns false when creation or showing fails. Creation itself fails without a search window.
  auto* d = object_create<CSSatelliteSelectionDialog>(search);
  return d && desktopShowAndFocus(desktopGet(), d);
}

bool transponderSelectionOpen(ChannelSearch* search) {
  auto* d = object_create<CSTransSelectionDialog>(search);
  return d && desktopShowAndFocus(desktopGet(), d);
}
