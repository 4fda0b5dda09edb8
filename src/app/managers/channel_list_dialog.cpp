/*
 * Builds the channel-choice dialog: a two-column table of number and name, fed by a channel
 * provider sorted by number, sized to fit and focused. OK is caught before the dialog's own
 * handling; it reads the channel id under the cursor, closes the dialog with 1 for a channel or 0
 * for none, and only then calls the chosen callback. Destroying the dialog frees the table and the
 * provider it built.
 */
#include "app/managers/channel_list_dialog.h"

#include "app/channelbar/chman_provider.h"
#include "gui/core/desktop.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/dialog.h"

namespace {

constexpr int32_t kRows = 8, kRowHeight = 30;
const TableColumn kColumns[] = {{64, kAlignEnd, kAlignCentre, kCellNumber, kChManNumber},
                                {240, kAlignStart, kAlignCentre, kCellText, kChManName}};

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<ChannelListDialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyOk) {
    const uint32_t id = tableCursorId(d->table);
    // The callback and its data are copied into locals before dialogClose, so the callback is
    // called without reading the dialog after it is closed.
    ChannelChosen chosen = d->chosen;
    void* data = d->chosenData;
    // An id of 0 means no channel under the cursor: the dialog closes with 0 and no callback runs.
    dialogClose(d, id ? 1 : 0);
    if (id && chosen) chosen(id, data);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

int ChannelListDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<ChannelListRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = STR_MGR_CHOOSE_CHANNEL;
  dialog.width = 340;
  // With okCloses 0, closing on OK is left to handleKeys.
  dialog.okCloses = 0;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<ChannelListDialog*>(self);
  d->handleEvent = handleKeys;
  d->chosen = rec.chosen;
  d->chosenData = rec.userData;
  ChManProviderRecord pr;
  pr.radio = rec.radio ? 1 : 0;
  // Failing to build either the provider or the table fails the whole init.
  if (!(d->provider = chmanProviderNew(pr)) || !(d->table = tableNew(2, kColumns, kRows, kRowHeight))) return 0;
  chmanSort(d->provider, kSortByNumber);
  dialogFitContent(d, widgetRect(d->table).width, widgetRect(d->table).height);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->table, inner.x, inner.y);
  tableSetProvider(d->table, d->provider);
  // With no current channel (0), the table keeps its own starting cursor.
  if (rec.current) tableSelectId(d->table, rec.current);
  containerSetFocusChild(d, d->table);
  return 1;
}

void ChannelListDialog::classDestroy(Object* self) {
  auto* d = static_cast<ChannelListDialog*>(self);
  widgetDestroy(d->table);
  object_delete(d->provider);
  d->table = nullptr;
  d->provider = nullptr;
}

std::string ChannelListDialog::shownText() const { return table ? table->shownText() : std::string(); }

ChannelListDialog* channelListDialogNew(const ChannelListRecord& record) {
  return object_create<ChannelListDialog>(const_cast<ChannelListRecord*>(&record));
}
