/*
 * Lists the installations that can be loaded (the saved backup and the factory database), each
 * only when backupTime reports a nonzero time for its archive. The provider maps table positions
 * to indices of its entries vector, and the dialog shows them in a two-row table. OK raises a
 * yes/no prompt tagged with the dialog's serial. The answer callback looks the dialog up again by
 * that serial, loads the archive under the table cursor, closes the dialog with the result and
 * shows a notice. The dialog creates the provider in classInit and deletes it in classDestroy
 * after the table.
 */
#include "app/install/load_configuration_dialog.h"

#include <ctime>

#include "app/install/backup_archive.h"
#include "app/install/manager_window.h"
#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/message_prompt.h"
#include "store/channels/database.h"
#include "store/config/config.h"

namespace {

// Room for the longest translation of the names and for a whole date and time.
constexpr int32_t kWidth = 640;
constexpr int32_t kHelpHeight = 34;
constexpr int32_t kRowHeight = 32;
// The two columns take 360 + 250 = 610 of the 640 pixels.
const TableColumn kColumns[] = {{360, kAlignStart, kAlignCentre, kCellText, kLoadColumnName},
                                {250, kAlignCentre, kAlignCentre, kCellText, kLoadColumnDate}};
const TableHeader kHeaders[] = {{kHeaderString, STR_NAME}, {kHeaderString, STR_INST_DATE}};

// A position is the index + 1, so index 0 is a non-null pointer and null can mean "no row". For
// example, posOf(0) is 1 and indexOf(2) is 1. indexOf(null) wraps to the largest size_t, so
// callers test pos first.
size_t indexOf(TablePos pos) { return size_t(reinterpret_cast<uintptr_t>(pos)) - 1; }
TablePos posOf(size_t index) { return reinterpret_cast<TablePos>(uintptr_t(index + 1)); }

// The answer names the dialog by serial: it may be gone when the answer comes.
void loadAnswered(MessagePrompt*, int32_t answer, void* tag) {
  // Gives null when the dialog was destroyed while the prompt was open.
  auto* d = live_findAs<LoadConfigurationDialog>(uint32_t(reinterpret_cast<uintptr_t>(tag)));
  // Any answer but 0 leaves the dialog open and unchanged.
  if (!d || answer != 0) return;
  // The row is read when the answer arrives, so it is the row under the cursor at that moment.
  const LoadEntry* entry = loadEntryAt(d->provider, tableRowPos(d->table, d->table->cursor));
  if (!entry) return;
  const int loaded = backupLoad(entry->archive);
  // The load result becomes the dialog's close result before the notice is shown over the desktop.
  dialogClose(d, loaded);
  managerNotice(loaded ? STR_INST_INSTALLATION_LOADED : STR_INST_NOT_LOADED);
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<LoadConfigurationDialog*>(self);
  // Only the press of OK is taken here; every other event goes to the dialog's own handling.
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyOk) {
    // The serial travels in the tag instead of the pointer, so loadAnswered can tell whether the
    // dialog still exists.
    void* tag = reinterpret_cast<void*>(uintptr_t(d->serial));
    if (Prompt* p = promptYesNo(resString(STR_INST_REPLACE_INSTALLATION), loadAnswered, tag))
      desktopShowAndFocus(desktopGet(), p);
    // OK is consumed even when no prompt could be created, so the dialog stays open with okCloses
    // at 0.
    return 1;
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

int LoadConfigurationProvider::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* p = static_cast<LoadConfigurationProvider*>(self);
  p->entries = new std::vector<LoadEntry>();
  p->cell = new std::u16string();
  // Backup first, factory settings second. Each entry is a copy whose time is filled by
  // backupTime, and an archive with time 0 is left out.
  for (LoadEntry e : {LoadEntry{STR_INST_SAVED_BACKUP, kBackupPath, 0},
                      LoadEntry{STR_INST_FACTORY_SETTINGS, defaultDatabasePath(), 0}})
    if ((e.time = backupTime(e.archive)) != 0) p->entries->push_back(e);
  return 1;
}

void LoadConfigurationProvider::classDestroy(Object* self) {
  auto* p = static_cast<LoadConfigurationProvider*>(self);
  // The pointers are nulled after deletion so nothing later reaches freed storage through them.
  delete p->entries;
  delete p->cell;
  p->entries = nullptr;
  p->cell = nullptr;
}

const LoadEntry* loadEntryAt(LoadConfigurationProvider* p, TablePos pos) {
  // pos is tested before indexOf, because indexOf(null) wraps and must not be used as an index.
  return p && pos && indexOf(pos) < p->entries->size() ? &(*p->entries)[indexOf(pos)] : nullptr;
}

int LoadConfigurationProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  // providerStep moves offset rows from pos. A step past either end gives a position that
  // loadEntryAt rejects.
  const LoadEntry* e = loadEntryAt(this, providerStep(this, pos, offset));
  if (!e) return 0;
  if (column == kLoadColumnName) {
    *cell = resString(e->nameId);
  } else if (column == kLoadColumnDate) {
    // Local date and time of the archive, as the receiver shows times.
    const time_t local = time_t(toLocal(e->time));
    std::tm t{};
    gmtime_r(&local, &t);
    char text[32];
    // The pattern yields 16 characters, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &t);
    const std::string s = text;
    *cell = std::u16string(s.begin(), s.end());
  } else {
    return 0;
  }
  *out = cell->c_str();
  return 1;
}

// An empty list gives no first row, and then the table shows nothing.
TablePos LoadConfigurationProvider::first() { return entries->empty() ? nullptr : posOf(0); }
bool LoadConfigurationProvider::hasNext(TablePos pos) { return pos && indexOf(pos) + 1 < entries->size(); }
TablePos LoadConfigurationProvider::next(TablePos pos) { return hasNext(pos) ? posOf(indexOf(pos) + 1) : nullptr; }
// Null fails the test before indexOf, so hasPrev(null) is false.
bool LoadConfigurationProvider::hasPrev(TablePos pos) { return pos && indexOf(pos) > 0; }
TablePos LoadConfigurationProvider::prev(TablePos pos) { return hasPrev(pos) ? posOf(indexOf(pos) - 1) : nullptr; }

int LoadConfigurationDialog::classInit(Object* self, void* argument) {
  DialogRecord dialog;
  dialog.titleId = STR_INST_LOAD_BACKUP;
  dialog.width = kWidth;
  dialog.height = 240;
  dialog.helpHeight = kHelpHeight;
  dialog.okCloses = 0;
  // A caller's DialogRecord, when given, replaces the local one. Without it, okCloses 0 keeps OK
  // from closing the dialog, because OK only asks.
  if (!object_initAsParent(self, argument ? argument : &dialog, kClassId)) return 0;
  auto* d = static_cast<LoadConfigurationDialog*>(self);
  d->handleEvent = handleKeys;
  // Init fails when creating the provider fails or when neither archive exists.
  if (!(d->provider = object_create<LoadConfigurationProvider>()) || d->provider->entries->empty()) return 0;
  if (!(d->table = tableNew(2, kColumns, 2, kRowHeight))) return 0;
  tableSetHeaders(d->table, kHeaders);
  // The table holds two rows of 32 plus its header.
  widgetResize(d->table, widgetRect(d->table).width, 2 * kRowHeight + kTableHeaderHeight);
  // The content is 16 pixels narrower than the dialog and 8 pixels taller than the table.
  dialogFitContent(d, kWidth - 16, widgetRect(d->table).height + 8);
  const Rect inner = dialogInnerRect(d);
  // The table is centred horizontally in the inner rect, 4 pixels below its top.
  containerAddChild(d, d->table, inner.x + (inner.width - widgetRect(d->table).width) / 2, inner.y + 4);
  tableSetProvider(d->table, d->provider);
  containerSetFocusChild(d, d->table);
  return 1;
}

void LoadConfigurationDialog::classDestroy(Object* self) {
  auto* d = static_cast<LoadConfigurationDialog*>(self);
  // The table is destroyed before the provider, so it never holds a provider that is already
  // deleted.
  widgetDestroy(d->table);
  object_delete(d->provider);
  d->table = nullptr;
  d->provider = nullptr;
}

LoadConfigurationDialog* loadConfigurationNew() { return object_create<LoadConfigurationDialog>(); }
