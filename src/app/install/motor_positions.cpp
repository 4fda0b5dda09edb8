/*
 * Edits the satellite stored at each of the 64 motor positions. At creation the provider copies
 * the stored satellites' ids and names and builds one MotorPosition object per position from the
 * given array. LEFT and RIGHT change the entry under the table cursor in place. OK gathers the
 * entries back into an array for the done callback. The dialog owns the table and the provider and
 * destroys the table first.
 */
#include "app/install/motor_positions.h"

#include "app/install/edit_form.h"
#include "app/install/manager_window.h"
#include "app/install/record_lists.h"
#include "gui/core/event_delivery.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// Ten of the 64 rows are visible at a time.
constexpr int32_t kRows = 10, kRowHeight = 32;
const TableColumn kColumns[] = {{140, kAlignCentre, kAlignCentre, kCellText, 0},
                                {380, kAlignStart, kAlignCentre, kCellText, 1}};
const TableHeader kHeaders[] = {{kHeaderString, STR_INST_MOTOR_POSITION}, {kHeaderString, STR_INST_SATELLITE}};
// The keys it answers: UP/DOWN choose the position, LEFT/RIGHT its satellite, OK saves, EXIT closes.
const HelpItem kHelpItems[] = {{kHelpIcon, kCapUp, 4},
                               {kHelpIcon, kCapDown, 4},
                               {kHelpText, STR_HELP_SELECT, 13},
                               {kHelpIcon, kCapLeft, 4},
                               {kHelpIcon, kCapRight, 4},
                               {kHelpText, STR_INST_HELP_SATELLITE, 13},
                               {kHelpIcon, kCapOk, 5},
                               {kHelpText, STR_INST_HELP_SAVE, 18},
                               {kHelpIcon, kCapExit, 5},
                               {kHelpText, STR_INST_HELP_CLOSE, 13},
                               {kHelpEnd, 0, 0}};
// The count is the 10 items before kHelpEnd.
const HelpRow kHelpRows[] = {{kHelpItems, 10}};
const HelpDescription kHelp = {kHelpRows, 1};

// As elsewhere, a position is the index + 1, so null never names a row.
TablePos posOf(int32_t index) { return reinterpret_cast<TablePos>(intptr_t(index) + 1); }
int32_t indexOf(TablePos pos) {
  const intptr_t index = reinterpret_cast<intptr_t>(pos) - 1;
  // Null maps to -1, and so does anything past position 64. For example, 64 gives index 63 and 65
  // gives -1.
  return index >= 0 && index < kMotorPositions ? int32_t(index) : -1;
}

// Widens byte by byte, which is only right for ASCII such as the digits it receives.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool accept(Dialog* dialog) {
  auto* d = static_cast<MotorPositionDialog*>(dialog);
  // Always succeeds; done receives the positions as they are now, including every LEFT and RIGHT
  // change.
  if (d->done) d->done(motorPositionsOf(d->provider), d->doneData);
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<MotorPositionDialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && (event->p[0] == kKeyLeft || event->p[0] == kKeyRight)) {
    // When no entry is under the cursor, the key is still consumed.
    if (MotorPosition* e = motorPositionAt(d->provider, tableRowPos(d->table, d->table->cursor))) {
      motorPositionStep(d->provider, e, event->p[0] == kKeyRight ? 1 : -1);
      widgetRedraw(d->table);  // the rows stay where they are: a refresh would go back to the first
    }
    return 1;
  }
  // Every other event goes to the form's handling, with accept for OK.
  return editFormHandleEvent(self, event, accept);
}

}  // namespace

int MotorPositionProvider::classInit(Object* self, void* argument) {
  // The argument is required here and is not passed to the parent's init.
  if (!argument || !object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* p = static_cast<MotorPositionProvider*>(self);
  const auto& positions = *static_cast<const MotorPositions*>(argument);
  p->entries = new std::vector<MotorPosition*>();
  p->satellites = new std::vector<std::pair<uint32_t, std::u16string>>();
  p->cell = new std::u16string();
  // The satellites are copied once, so satellites stored later do not appear while the dialog is
  // open.
  consumeRecords<Satellite>(Records<Satellite>::list(),
                            [&](Satellite* s) { p->satellites->emplace_back(s->serial, s->name.c_str()); });
  for (int32_t i = 0; i < kMotorPositions; i++) {
    auto* e = object_create<MotorPosition>();
    if (!e) return 0;
    // Entry numbers run from 1 to 64 while the array index runs from 0.
    e->number = i + 1;
    e->satelliteId = positions[size_t(i)];
    p->entries->push_back(e);
  }
  return 1;
}

void MotorPositionProvider::classDestroy(Object* self) {
  auto* p = static_cast<MotorPositionProvider*>(self);
  if (p->entries)
    for (MotorPosition* e : *p->entries) object_delete(e);
  delete p->entries;
  delete p->satellites;
  delete p->cell;
  p->entries = nullptr;
  p->satellites = nullptr;
  p->cell = nullptr;
}

int MotorPositionProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const MotorPosition* e = motorPositionAt(this, providerStep(this, pos, offset));
  if (!e) return 0;
  // Column 0 shows the number. Any other column shows the satellite.
  if (column == 0) {
    *cell = ascii(std::to_string(e->number));
  } else {
    cell->clear();
    for (const auto& [id, name] : *satellites)
      if (id == e->satelliteId) *cell = name;
    // A position holding a satellite that is no longer stored shows its id.
    if (cell->empty() && e->satelliteId) *cell = u"#" + ascii(std::to_string(e->satelliteId));
  }
  *out = cell->c_str();
  return 1;
}
// After a successful init there are always 64 entries, so the first row always exists.
TablePos MotorPositionProvider::first() { return posOf(0); }
bool MotorPositionProvider::hasNext(TablePos pos) { return indexOf(pos) >= 0 && indexOf(pos) + 1 < kMotorPositions; }
TablePos MotorPositionProvider::next(TablePos pos) { return hasNext(pos) ? posOf(indexOf(pos) + 1) : nullptr; }
// Null gives index -1, so it has no previous row.
bool MotorPositionProvider::hasPrev(TablePos pos) { return indexOf(pos) > 0; }
TablePos MotorPositionProvider::prev(TablePos pos) { return hasPrev(pos) ? posOf(indexOf(pos) - 1) : nullptr; }

MotorPosition* motorPositionAt(MotorPositionProvider* p, TablePos pos) {
  const int32_t index = indexOf(pos);
  // The position is checked against the entries that actually exist as well as against the 64
  // positions.
  return p && p->entries && index >= 0 && size_t(index) < p->entries->size() ? (*p->entries)[size_t(index)] : nullptr;
}

void motorPositionStep(MotorPositionProvider* p, MotorPosition* e, int32_t step) {
  // Choice 0 is none, choice i the stored satellite i - 1; an unknown satellite counts as none.
  const int32_t choices = int32_t(p->satellites->size()) + 1;
  int32_t current = 0;
  for (size_t i = 0; i < p->satellites->size(); i++)
    if ((*p->satellites)[i].first == e->satelliteId) current = int32_t(i) + 1;
  // The double modulo keeps negative steps in range. For example, with 3 satellites there are 4
  // choices. Stepping +1 from satellite 3 gives (4 % 4 + 4) % 4 = 0, none. Stepping -1 from none
  // gives (-1 % 4 + 4) % 4 = 3, the last satellite.
  const int32_t next = ((current + step) % choices + choices) % choices;
  e->satelliteId = next == 0 ? 0 : (*p->satellites)[size_t(next - 1)].first;
}

MotorPositions motorPositionsOf(MotorPositionProvider* p) {
  MotorPositions positions = {};
  // Positions beyond the entries that exist keep 0 from the zero-initialised array.
  for (size_t i = 0; i < p->entries->size(); i++) positions[i] = (*p->entries)[i]->satelliteId;
  return positions;
}

int MotorPositionDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<MotorPositionRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = STR_INST_MOTOR_POSITIONS;
  dialog.width = kEditDialogWidth;
  dialog.height = 420;
  dialog.helpHeight = kEditHelpHeight;
  // With okCloses at 0, OK only runs accept through the form's handling.
  dialog.okCloses = 0;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<MotorPositionDialog*>(self);
  d->handleEvent = handleKeys;
  d->done = rec.done;
  d->doneData = rec.userData;
  MotorPositions positions = rec.positions;
  // The local copy only needs to live through this call, because classInit copies each value into
  // an entry.
  if (!(d->provider = object_create<MotorPositionProvider>(&positions))) return 0;
  if (!(d->table = tableNew(2, kColumns, kRows, kRowHeight))) return 0;
  tableSetHeaders(d->table, kHeaders);
  // The header row above the positions: the dialog makes room for it, the help stays clear of the table.
  widgetResize(d->table, widgetRect(d->table).width, kRows * kRowHeight + kTableHeaderHeight);
  dialogFitContent(d, kEditDialogWidth - 16, widgetRect(d->table).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->table, inner.x + (inner.width - widgetRect(d->table).width) / 2, inner.y + 4);
  tableSetProvider(d->table, d->provider);
  // The help belongs to the table, which has the focus.
  widgetSetHelp(d->table, &kHelp);
  containerSetFocusChild(d, d->table);
  return 1;
}

void MotorPositionDialog::classDestroy(Object* self) {
  auto* d = static_cast<MotorPositionDialog*>(self);
  // The table goes before the provider it shows.
  widgetDestroy(d->table);
  object_delete(d->provider);
  d->table = nullptr;
  d->provider = nullptr;
}
