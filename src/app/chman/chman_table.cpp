/*
 * Builds the channel manager's table, with eight columns, their headers, a custom drawer for the
 * favourites cell and a key handler. Each key toggle reads the cursor channel's value from its
 * provider column, flips it, writes it back, repaints and sets `modified`. The lock key may first
 * ask for a PIN. In that case a global record names the table by serial and the channel, and the
 * answer toggles the lock only if both still match.
 */
#include "app/chman/chman_table.h"

#include "app/channelbar/chman_provider.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/windows/pin.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kRowHeight = 30;
constexpr int32_t kCustom = 9;  // a cell kind the table leaves to the cell drawer
// kIconGroup0 plus n is group n's icon, and each group's icon gets kGroupStep pixels of width.
constexpr int32_t kIconGroup0 = 52, kIconLocked = 13, kIconDeleted = 12, kIconSkipped = 11, kGroupStep = 14;

// Each entry gives width, horizontal and vertical alignment, cell kind and provider column. The
// entry at each index matches the same index in kHeaders.
const TableColumn kColumns[] = {{64, kAlignEnd, kAlignCentre, kCellNumber, kChManWorkingNumber},
                                {200, kAlignStart, kAlignCentre, kCellText, kChManName},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManScrambled},
                                {48, kAlignCentre, kAlignCentre, kCellText, kChManInputs},
                                {116, kAlignStart, kAlignCentre, kCustom, kChManFavourites},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManLock},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManDelete},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManSkip}};
const TableHeader kHeaders[] = {{kHeaderString, STR_HEADER_NUMBER},
                                {kHeaderString, STR_HEADER_NAME},
                                {kHeaderString, STR_HEADER_SCRAMBLED},
                                {kHeaderString, STR_HEADER_INPUTS},
                                {kHeaderString, STR_HEADER_FAVOURITES},
                                {kHeaderIcon, kIconLocked},
                                {kHeaderIcon, kIconDeleted},
                                {kHeaderIcon, kIconSkipped}};

// The favourite-group cell: the icon of each group the channel is in, at 14-pixel steps.
void drawGroups(Table* t, GraphicsContext* gc, Rect r, int32_t column, int32_t row, uint32_t) {
  // Bit n-1 is group n. Example: bits 5 (binary 101) draws groups 1 and 3, at x+0 and x+28.
  int32_t bits = 0;
  if (!tableCellNumber(t, row, column, &bits)) return;
  for (int32_t n = 1; n <= 8; ++n)
    if (bits >> (n - 1) & 1)
      drawImageAligned(gc, themeIcon(kIconGroup0 + n), Rect{r.x + kGroupStep * (n - 1), r.y, kGroupStep, r.height},
                       kAlignStart, kAlignCentre);
}

int32_t providerColumn(int32_t what) {
  switch (what) {
    case kToggleFavourite:
      return kChManFavourites;
    case kToggleDelete:
      return kChManDelete;
    case kToggleLock:
      return kChManLock;
    // Any other toggle value maps to the skip column.
    default:
      return kChManSkip;
  }
}

// The PIN's answer: the table (by serial) toggles the lock of the channel that asked.
struct LockAsk {
  uint32_t table;
  uint32_t channel;
};
LockAsk g_lockAsk{};

int lockGranted(void*, int32_t granted, void*) {
  auto* t = live_findAs<ChManTable>(g_lockAsk.table);
  // The record is cleared whether or not the lock was toggled.
  if (granted && t && tableCursorId(t) == g_lockAsk.channel) chmanTableToggle(t, kToggleLock);
  g_lockAsk = {};
  return 1;
}

bool lockAsksPin() {
  RecordRef<Configuration> c = configGet();
  return c && c->lockAsksPin;
}

int tableKeys(EventListener* self, const UiEvent* event) {
  auto* t = static_cast<ChManTable*>(self);
  // Non-key events and key releases or repeats go to the table's own handler.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return tableHandleEvent(self, event);
  const intptr_t key = event->p[0];
  // A digit picks its group, so '3' flips bit 2.
  if (key >= '1' && key <= '8') return chmanTableToggle(t, kToggleFavourite, int32_t(key - '0')), 1;
  switch (key) {
    case kKeyColour1:
      return chmanTableToggle(t, kToggleDelete), 1;
    case kKeyColour4:
      return chmanTableToggle(t, kToggleSkip), 1;
    case kKeyColour3:
      // With no channel under the cursor the key is used up and nothing happens.
      if (!tableCursorId(t)) return 1;
      if (!lockAsksPin()) return chmanTableToggle(t, kToggleLock), 1;
      g_lockAsk = {t->serial, tableCursorId(t)};
      pinRequest(lockGranted, nullptr, 1, 1, nullptr);
      return 1;
    default:
      return tableHandleEvent(self, event);
  }
}

}  // namespace

int ChManTable::classInit(Object* self, void* argument) {
  (void)argument;
  // The key handler is handed to the parent's init, so the table uses it in place of the default
  // one.
  HandleEvent handler = tableKeys;
  return object_initAsParent(self, &handler, kClassId);
}

ChManTable* chmanTableNew(int32_t rowsPerPage) {
  auto* t = object_create<ChManTable>();
  if (!t) return nullptr;
  t->setColumns(8, kColumns);
  // Headers first: the height setRows gives counts the header band only when there is one.
  tableSetHeaders(t, kHeaders);
  t->setRows(rowsPerPage, kRowHeight);
  t->cellDrawer = drawGroups;
  return t;
}

int chmanTableToggle(ChManTable* t, int32_t what, int32_t group) {
  if (!t || !t->provider || !tableCursorId(t)) return 0;
  Object* record = nullptr;
  // The deletion mark is the provider's; the flags belong to the channel's copy.
  if (what != kToggleDelete && !tableRecord(t, t->cursor, 1, &record)) return 0;
  TablePos pos = tableRowPos(t, t->cursor);
  const int32_t column = providerColumn(what);
  int32_t value = 0;
  if (!pos || !t->provider->getNumber(pos, 0, column, &value)) return 0;
  // For favourites, XOR flips one bit: value 5 with group 2 gives 7. The other flags flip between
  // 0 and 1.
  value = what == kToggleFavourite ? value ^ (1 << (group - 1)) : !value;
  // The deletion mark's write result is ignored, but a failed flag write returns 0 and leaves
  // `modified` as it was.
  if (what == kToggleDelete)
    t->provider->setNumber(pos, 0, column, value);
  else if (!t->provider->setNumber(pos, 0, column, value))
    return 0;
  t->modified = true;
  tableRefresh(t);
  return 1;
}
