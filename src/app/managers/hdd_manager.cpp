/*
 * Shows one store's capacity and free space in a one-row table whose provider holds the two texts.
 * hddManagerRead fills those texts from storage_freeSpace and refreshes the table. classInit calls
 * it once, and the yellow-key reset calls it again. The reset goes through a yes/no prompt whose
 * callback finds the manager by its serial, so a manager closed while the prompt is open is left
 * alone. After the reset, the recordings screen named by `opener` is refreshed as well.
 */
#include "app/managers/hdd_manager.h"

#include <cstdio>

#include "app/install/manager_window.h"
#include "app/managers/pvr_manager.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/message_prompt.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/recordings/recording_paths.h"

namespace {

constexpr int32_t kWidth = 316, kRowHeight = 32, kHelpHeight = 34;
const TableColumn kColumns[] = {{142, kAlignCentre, kAlignCentre, kCellText, 0},
                                {142, kAlignCentre, kAlignCentre, kCellText, 1}};
const TableHeader kHeaders[] = {{kHeaderString, STR_MGR_CAPACITY}, {kHeaderString, STR_MGR_FREE}};
const HelpItem kHelpItems[] = {{kHelpIcon, kCapYellow, 4},
                               {kHelpText, STR_MGR_HELP_RESET, 15},
                               {kHelpIcon, kCapOk, 5},
                               {kHelpText, STR_MGR_HELP_CLOSE, 18},
                               {kHelpEnd, 0, 0}};
// One help row of four items; the kHelpEnd entry after them is not counted.
const HelpRow kHelpRows[] = {{kHelpItems, 4}};
const HelpDescription kHelp = {kHelpRows, 1};

// The prompt carries the manager's serial rather than its pointer. managerOf looks the serial up
// among live objects and yields null once the manager is gone.
void* tagOf(HDDManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
HDDManager* managerOf(void* tag) { return live_findAs<HDDManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

// Only answer 0 goes on to the reset. Recordings stop before the volume is awaited and storage
// starts again, and the table is then read anew. The wait prompt is optional: the reset runs even
// if it cannot be created.
void resetAnswered(MessagePrompt*, int32_t answer, void* tag) {
  HDDManager* m = managerOf(tag);
  if (!m || answer != 0) return;
  PromptRecord r;
  r.text = resString(STR_MGR_RESETTING);
  MessagePrompt* wait = promptCreate(&r, 0);
  if (wait) desktopShowAndFocus(desktopGet(), wait);
  recordingStopAll();
  storage_waitReady(kStoreVolumes[m->store]);
  storage_init();
  hddManagerRead(m);
  pvrManagerRefresh(live_findAs<PVRManagerExt>(m->opener));
  if (wait) widgetClose(wait);
}

// Only a press of the yellow key (kKeyColour3) asks for the reset; everything else, OK and EXIT
// included, goes to the dialog's own handling.
int handleKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<HDDManager*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyColour3) {
    PromptRecord r;
    r.text = resString(STR_MGR_RESET_ASK);
    r.type = kPromptYesNo;
    r.callback = resetAnswered;
    r.userData = tagOf(m);
    if (MessagePrompt* p = promptCreate(&r, 0)) desktopShowAndFocus(desktopGet(), p);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

// The text is megabytes divided by 1024 with three decimals: 2048 gives "2.000 GB" and 1536 gives
// "1.500 GB". The ASCII bytes are widened one by one.
std::u16string hddGigabytes(int32_t megabytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f GB", double(megabytes) / 1024.0);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The table's only position is the provider itself, because first() returns `this`. Any other
// position, any non-zero offset, or a column outside 0 to 1 yields no value.
int HDDManTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  if (pos != this || offset != 0 || column < 0 || column > 1) return 0;
  *out = texts[column].c_str();
  return 1;
}

void hddManagerRead(HDDManager* m) {
  int32_t freeMegabytes = 0, totalMegabytes = 0;
  // If the query fails, both values fall back to 0, so the table shows "0.000 GB" twice.
  if (storage_freeSpace(kStoreVolumes[m->store], &freeMegabytes, &totalMegabytes) != 0)
    freeMegabytes = totalMegabytes = 0;
  m->provider->texts[0] = hddGigabytes(totalMegabytes);
  m->provider->texts[1] = hddGigabytes(freeMegabytes);
  tableRefresh(m->table);
}

int HDDManager::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<HDDManagerRecord*>(argument);
  DialogRecord dialog;
  // Store 1 gets the USB title, and any other store gets the disk title.
  dialog.titleId = rec.store == 1 ? STR_MGR_STORE_USB : STR_MGR_STORE_DISK;
  dialog.width = kWidth;
  dialog.helpHeight = kHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* m = static_cast<HDDManager*>(self);
  m->handleEvent = handleKeys;
  m->store = rec.store;
  m->opener = rec.opener;
  if (!(m->provider = object_create<HDDManTableProvider>()) || !(m->table = object_create<HDDManTable>())) return 0;
  m->table->setColumns(2, kColumns);
  m->table->hideArrows = true;
  tableSetHeaders(m->table, kHeaders);
  m->table->setRows(1, kRowHeight);
  // setColumns and setRows have already given the table its size, and the dialog is then fitted
  // around it.
  dialogFitContent(m, widgetRect(m->table).width, widgetRect(m->table).height);
  const Rect inner = dialogInnerRect(m);
  containerAddChild(m, m->table, inner.x, inner.y);
  tableSetProvider(m->table, m->provider);
  widgetSetHelp(m->table, &kHelp);
  // The texts are read last, once the provider is attached, so the first refresh shows real
  // values.
  hddManagerRead(m);
  return 1;
}

// The table goes before the provider it reads from.
void HDDManager::classDestroy(Object* self) {
  auto* m = static_cast<HDDManager*>(self);
  widgetDestroy(m->table);
  object_delete(m->provider);
  m->table = nullptr;
  m->provider = nullptr;
}

// Joins the two texts with " | ", e.g. "2.000 GB | 1.500 GB", narrowing each character.
std::string HDDManager::shownText() const {
  if (!provider) return {};
  std::string text;
  for (const std::u16string& t : provider->texts) text += (text.empty() ? "" : " | ") + std::string(t.begin(), t.end());
  return text;
}

// The manager moves only when both x and y are positive; otherwise it stays where it was built.
// The result is whether the desktop showed it.
bool hddManagerOpen(int32_t store, uint32_t opener, int32_t x, int32_t y) {
  HDDManagerRecord r{store, opener};
  HDDManager* m = object_create<HDDManager>(&r);
  if (!m) return false;
  if (x > 0 && y > 0) widgetMove(m, x, y);
  return desktopShowAndFocus(desktopGet(), m);
}
