/*
 * Runs the two-pane recordings copier. Each pane pairs a table, a folder provider rooted in one
 * store's PVR folder, and a store switch. handleKeys sends every pressed key to the focused pane.
 * Actions that wait on another window (copy, delete confirmation, PIN, folder name) pass the
 * manager's serial as their tag and look it up again through live_findAs, so a manager closed in
 * the meantime is skipped. Every listing goes through relist, which resets the provider, refreshes
 * the table and redraws the bottom line.
 */
#include "app/managers/copy_manager.h"

#include <utility>

#include "app/install/manager_window.h"
#include "app/managers/file_copy_dialog.h"
#include "app/managers/manager_ids.h"
#include "app/managers/pvr_man_provider.h"
#include "app/managers/recording_ops.h"
#include "app/managers/timer_rules.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/event_listener.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/switch_button.h"
#include "gui/windows/input_dialogs.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/window_title.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "pvr/timers/timer_store.h"
#include "runtime/text/utf8.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kRowHeight = 30, kPaneWidth = 284, kFolderNameMax = 32;
const TableColumn kColumns[] = {{30, kAlignCentre, kAlignCentre, kCellImage, kPvrColMedia},
                                {210, kAlignStart, kAlignCentre, kCellText, kPvrColTitle}};
const SwitchOptionRecord kStores[] = {{{0, 0, STR_MGR_STORE_DISK, 0, kStoreDisk}},
                                      {{0, 0, STR_MGR_STORE_USB, 0, kStoreUsb}}};

// The tag is the manager's serial widened to a pointer, not the object's address. managerOf turns
// it back and yields null once the manager is gone.
void* tagOf(CopyManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
CopyManager* managerOf(void* tag) { return live_findAs<CopyManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

PvrEntry* selected(CopyPane& pane) {
  return pvrProviderEntry(static_cast<FolderManTableProvider*>(pane.provider),
                          tableRowPos(pane.table, pane.table->cursor));
}
FolderManTableProvider* folders(CopyPane& pane) { return static_cast<FolderManTableProvider*>(pane.provider); }

// Folders and an empty selection leave the line blank. A recording shows its channel text and its
// start, shifted by timersLocalOffset.
void showLine(CopyManager* m) {
  const PvrEntry* e = selected(m->panes[m->focused]);
  std::u16string text;
  if (e && e->recording)
    text = e->recording->channelText + u' ' + timerDateTimeText(int64_t(e->recording->start) + timersLocalOffset());
  titleSetText(m->line, text.c_str());
}

// folder is a copy because copyManagerRefresh and folderNamed pass the provider's own folder
// string, which pvrProviderSetFolder then sets.
void relist(CopyManager* m, CopyPane& pane, std::string folder) {
  pvrProviderSetFolder(folders(pane), folder);
  tableSetProvider(pane.table, pane.provider);
  tableRefresh(pane.table);
  showLine(m);
}

void focus(CopyManager* m, int32_t pane) {
  m->focused = pane;
  containerSetFocusChild(m, m->panes[pane].table);
  showLine(m);
}

// Toggles the pane between disk and USB. If the target store is not mounted, a notice is shown and
// the pane keeps its store and folder.
void switchStore(CopyManager* m, int32_t paneIndex) {
  CopyPane& pane = m->panes[paneIndex];
  const int32_t store = pane.storeIndex == kStoreDisk ? kStoreUsb : kStoreDisk;
  if (!managerMounted(kStoreVolumes[store])) return managerNotice(STR_MGR_STORE_MISSING);
  pane.storeIndex = store;
  switchSelect(pane.store, store);
  relist(m, pane, kPvrFolders[store]);
}

// Ignores the copy result and relists both panes, but only if the manager still exists.
void copied(int32_t, void* tag) {
  if (CopyManager* m = managerOf(tag)) copyManagerRefresh(m);
}

void copySelected(CopyManager* m) {
  CopyPane& from = m->panes[m->focused];
  CopyPane& to = m->panes[1 - m->focused];
  const PvrEntry* e = selected(from);
  // Only a recording entry can be copied. A folder or an empty selection shows a copy-failed
  // prompt with a timeout set.
  if (!e || !e->recording) {
    PromptRecord r;
    r.text = resString(STR_MGR_COPY_FAILED);
    r.type = kPromptOk;
    if (MessagePrompt* p = promptCreate(&r, 0)) {
      promptSetTimeout(p, 3, 0);
      desktopShowAndFocus(desktopGet(), p);
    }
    return;
  }
  // When both panes show the same folder, nothing is copied.
  if (recordingFolder(*e->recording) == *folders(to)->folder) return;  // already there
  FileCopyRecord r;
  r.source = e->recording;
  r.targetFolder = *folders(to)->folder;
  r.done = copied;
  r.userData = tagOf(m);
  if (FileCopyDialog* d = fileCopyNew(r)) desktopShowAndFocus(desktopGet(), d);
}

// An answer of 0 counts as yes. The entry is read again at answer time from the focused pane, so
// it is whatever is selected then.
void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  CopyManager* m = managerOf(tag);
  const PvrEntry* e = m ? selected(m->panes[m->focused]) : nullptr;
  if (!e || answer != 0) return;
  bool done = true;
  if (e->recording)
    done = recordingDeleteWhole(*e->recording);
  else
    for (const RecordingRef& r : recordingListFolder(e->folder.path)) done = recordingDeleteWhole(*r) && done;
  if (!done) managerNotice(STR_MGR_DELETE_FAILED);
  copyManagerRefresh(m);
}

// What names an entry while the PIN is asked: the recording's media file, or the folder.
std::string entryKey(const PvrEntry* e) {
  if (!e) return {};
  return e->recording ? e->recording->mediaPath : e->folder.path;
}

// Asks only while the configuration's lockRecording is on. A recording asks if its own lockFlag is
// set; a folder asks if any recording listed in it is locked.
bool deleteAsksPin(const PvrEntry* e) {
  RecordRef<Configuration> c = configGet();
  if (!e || !c || !c->lockRecording) return false;
  if (e->recording) return e->recording->lockFlag != 0;
  for (const RecordingRef& r : recordingListFolder(e->folder.path))
    if (r->lockFlag) return true;
  return false;
}

void askDelete(CopyManager* m) {
  if (Prompt* p = promptYesNo(resString(STR_MGR_DELETE), deleteAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

// pinEntry is cleared on every answer, so a repeated or late answer finds it empty and deletes
// nothing.
int deletePinAnswered(void*, int32_t granted, void* tag) {
  CopyManager* m = managerOf(tag);
  if (!m) return 0;
  const std::string asked = std::exchange(m->pinEntry, std::string());
  // A refused PIN, or a selection that moved meanwhile, deletes nothing.
  if (!granted || asked.empty() || entryKey(selected(m->panes[m->focused])) != asked) return 0;
  askDelete(m);
  return 1;
}

// The entry's key is stored before the PIN is asked, so deletePinAnswered can tell whether the
// selection moved meanwhile.
void deleteSelected(CopyManager* m) {
  const PvrEntry* e = selected(m->panes[m->focused]);
  if (!e) return;
  if (!deleteAsksPin(e)) return askDelete(m);
  m->pinEntry = entryKey(e);
  pinRequest(deletePinAnswered, tagOf(m), 1, 1, nullptr);
}

void folderNamed(Dialog* dialog, int32_t answer, void* tag) {
  CopyManager* m = managerOf(tag);
  if (!m || answer != 1) return;
  const std::string name = wstr_toUtf8String(inputText(static_cast<TextInputDialog*>(dialog)->input));
  // Empty names, names with a slash, the two dot names and METADATA are dropped silently, with no
  // notice.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." || name == "METADATA") return;
  CopyPane& pane = m->panes[m->focused];
  // Folder paths end in '/', which the Back key's parent computation also relies on, so the name
  // is appended directly.
  const std::string path = *folders(pane)->folder + name;
  // The +1 leaves room for the terminating NUL. A longer path, or any makeDirectory result other
  // than 1, shows the save-failed notice.
  if (path.size() + 1 > kPathBytes || storage_makeDirectory(path.c_str()) != 1) return managerNotice(STR_SAVE_FAILED);
  relist(m, pane, *folders(pane)->folder);  // listing makes the folder's record
}

void newFolder(CopyManager* m) {
  TextInputRecord r;
  r.dialog.titleId = STR_MGR_NEW_FOLDER;
  r.dialog.callback = folderNamed;
  r.dialog.userData = tagOf(m);
  r.input.maxLength = kFolderNameMax;
  if (TextInputDialog* d = textDialogNew(&r)) desktopShowAndFocus(desktopGet(), d);
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<CopyManager*>(self);
  // Only pressed keys are handled here; every other event goes to the container.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  CopyPane& pane = m->panes[m->focused];
  switch (event->p[0]) {
    case kKeyOk:
      if (const PvrEntry* e = selected(pane); e && e->isFolder) relist(m, pane, e->folder.path);
      return 1;
    case kKeyBack: {
      const std::string& folder = *folders(pane)->folder;
      // Back never goes above the store's PVR folder. For a folder x/y/, the trailing '/' is
      // dropped, and cutting after the last remaining '/' gives x/.
      if (folder != kPvrFolders[pane.storeIndex]) {
        const std::string parent = folder.substr(0, folder.size() - 1);
        relist(m, pane, parent.substr(0, parent.find_last_of('/') + 1));
      }
      return 1;
    }
    case kKeyColour1:
      deleteSelected(m);
      return 1;
    case kKeyColour2:
      focus(m, 1 - m->focused);
      return 1;
    case kKeyColour3:
      newFolder(m);
      return 1;
    case kKeyColour4:
      copySelected(m);
      return 1;
    case kKeyLetterP:
      switchStore(m, 0);
      return 1;
    case kKeyTvRadio:
      switchStore(m, 1);
      return 1;
    case kKeyExit:
    case kKeyMenu:
      managerClose(m);
      return 1;
    // Other keys go to the focused table, and the line is redrawn only when the table consumed the
    // key.
    default: {
      const int consumed = listenerHandle(pane.table, event);
      if (consumed) showLine(m);
      return consumed;
    }
  }
}

}  // namespace

// Lists each pane again in the folder it is already on.
void copyManagerRefresh(CopyManager* m) {
  if (!m) return;
  for (CopyPane& pane : m->panes) relist(m, pane, *folders(pane)->folder);
}

int CopyManager::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* m = static_cast<CopyManager*>(self);
  m->handleEvent = handleKeys;
  if (!(m->line = titleNew(0))) return 0;
  const Rect content = appContentRect(m);
  // The right pane starts on USB when USB is mounted; otherwise it starts on disk, like the left
  // pane.
  const int32_t usb = managerMounted(kStoreVolumes[kStoreUsb]) ? kStoreUsb : kStoreDisk;
  for (int i = 0; i < 2; i++) {
    CopyPane& pane = m->panes[i];
    pane.storeIndex = i == 0 ? kStoreDisk : usb;
    SwitchButtonRecord stores{2, i == 0 ? int32_t(kKeyLetterP) : int32_t(kKeyTvRadio), 0, kStores, nullptr, nullptr};
    // Any piece failing to build fails the whole init.
    if (!(pane.provider = object_create<PVRManTableExtProvider>(const_cast<char*>(kPvrFolders[pane.storeIndex]))) ||
        !(pane.table = object_create<CopyManTableExt>()) || !(pane.store = switchButtonNew(stores)))
      return 0;
    switchSelect(pane.store, pane.storeIndex);
    // The panes sit side by side with 8 pixels between them, so the right pane starts at content.x
    // + 292.
    const int32_t x = content.x + i * (kPaneWidth + 8);
    pane.store->resize(kPaneWidth, 32);
    containerAddChild(m, pane.store, x, content.y);
    pane.table->setColumns(2, kColumns);
    // The rows fill the content height minus 40 for the store switch on top and 40 at the bottom,
    // where the line sits. For example, a content height of 400 gives (400 - 80) / 30 = 10 rows.
    const int32_t rows = (content.height - 40 - 40) / kRowHeight;
    pane.table->setRows(rows, kRowHeight);
    containerAddChild(m, pane.table, x, content.y + 40);
    tableSetProvider(pane.table, pane.provider);
  }
  widgetResize(m->line, content.width, -1);
  containerAddChild(m, m->line, content.x, content.y + content.height - titleHeight(m->line));
  focus(m, 0);
  return 1;
}

void CopyManager::classDestroy(Object* self) {
  auto* m = static_cast<CopyManager*>(self);
  for (CopyPane& pane : m->panes) {
    widgetDestroy(pane.table);
    widgetDestroy(pane.store);
    object_delete(pane.provider);
    // Resets the pane so that its pointers are null after destruction.
    pane = CopyPane{};
  }
  widgetDestroy(m->line);
  m->line = nullptr;
}

// Joins both panes' folders with " | " and appends the focused pane's index.
std::string CopyManager::shownText() const {
  std::string text;
  for (const CopyPane& pane : panes)
    text += (text.empty() ? "" : " | ") + *static_cast<FolderManTableProvider*>(pane.provider)->folder;
  return text + " focus " + std::to_string(focused);
}

bool copyManagerOpen() {
  CopyManager* m = object_create<CopyManager>();
  return m && desktopShowAndFocus(desktopGet(), m);
}
