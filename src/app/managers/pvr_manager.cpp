#include "app/managers/pvr_manager.h"

#include <utility>

#include "app/install/manager_window.h"
#include "app/managers/copy_manager.h"
#include "app/managers/hdd_manager.h"
#include "app/managers/manager_ids.h"
#include "app/managers/pvr_man_provider.h"
#include "app/managers/recording_ops.h"
#include "app/managers/timer_rules.h"
#include "app/osd/osd_manager.h"
#include "app/viewing/view_actions.h"
#include "app/viewing/view_record.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_listener.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/switch_button.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/input_dialogs.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/window_title.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "pvr/timers/timer_store.h"
#include "runtime/text/utf8.h"
#include "runtime/time/time_format.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kRowHeight = 30, kComboWidth = 200, kInfoTop = 160;
constexpr int32_t kTitleMax = 32;
int g_store = kStoreDisk;

const TableColumn kColumns[] = {{30, kAlignCentre, kAlignCentre, kCellImage, kPvrColMedia},
                                {230, kAlignStart, kAlignCentre, kCellText, kPvrColTitle},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kPvrColMark},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kPvrColLock}};
const TableHeader kHeaders[] = {{kHeaderIcon, kIconMediaHeader},
                                {kHeaderString, STR_MGR_COL_TITLE},
                                {kHeaderIcon, kIconMarked},
                                {kHeaderIcon, kIconLocked}};
const MenuEntry kSorts[] = {{kPvrSortList, 0, STR_MGR_SORT_LIST},
                            {kPvrSortName, 0, STR_MGR_SORT_NAME},
                            {kPvrSortDate, 0, STR_MGR_SORT_DATE},
                            {kPvrSortSize, 0, STR_MGR_SORT_SIZE}};
const SwitchOptionRecord kStores[] = {{{0, 0, STR_MGR_STORE_DISK, 0, kStoreDisk}},
                                      {{0, 0, STR_MGR_STORE_USB, 0, kStoreUsb}}};

void* tagOf(PVRManagerExt* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
PVRManagerExt* managerOf(void* tag) { return live_findAs<PVRManagerExt>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

PvrEntry* current(PVRManagerExt* m) { return pvrProviderEntry(m->provider, tableRowPos(m->table, m->table->cursor)); }

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The title shows the current folder below the store's PVR folder.
void showTitle(PVRManagerExt* m) {
  const std::string root = kPvrFolders[g_store];
  const std::string& folder = *m->provider->folder;
  std::u16string text = resString(STR_MGR_RECORDINGS);
  if (folder.size() > root.size()) text += u" /" + widen(folder.substr(root.size()));
  titleSetText(m->title, text.c_str());
}

// The information of the entry under the cursor, one line each.
void showInfo(PVRManagerExt* m) {
  std::u16string lines[5];
  const PvrEntry* e = current(m);
  if (e && e->recording) {
    const Recording& r = *e->recording;
    const std::string ext = r.mediaPath.substr(std::min(r.mediaPath.size(), r.mediaPath.find_last_of('.')));
    const bool dated = r.mediaKind == kMediaVideo || ext == ".CAP" || ext == ".AU" || ext == ".cap" || ext == ".au";
    int n = 0;
    lines[n++] = r.title;
    lines[n++] = r.channelText;
    if (dated)
      lines[n++] =
          std::u16string(resString(STR_DATE)) + u": " + timerDateTimeText(int64_t(r.start) + timersLocalOffset());
    if (r.mediaKind != kMediaPicture) {
      char16_t buf[kTimeTextUnits];
      lines[n++] = std::u16string(resString(STR_MGR_DURATION)) + u": " + time_format(r.duration, 1, buf);
    }
    lines[n++] = std::u16string(resString(STR_MGR_SIZE)) + u": " + widen(recordingSizeText(e->bytes, 0));
  }
  for (int i = 0; i < 5; i++) titleSetText(m->info[i], lines[i].c_str());
}

void relist(PVRManagerExt* m, std::string folder) {
  pvrProviderSetFolder(m->provider, folder);
  tableSetProvider(m->table, m->provider);
  tableRefresh(m->table);
  showTitle(m);
  showInfo(m);
}

void sorted(ComboBox*, int32_t value, void* tag) {
  if (PVRManagerExt* m = managerOf(tag)) {
    pvrProviderSort(m->provider, value);
    tableSetProvider(m->table, m->provider);
    tableRefresh(m->table);
    showInfo(m);
  }
}

void storeSwitched(SwitchButton* button, int32_t, void* tag) {
  PVRManagerExt* m = managerOf(tag);
  if (!m) return;
  const int store = switchIndex(button) == 1 ? kStoreUsb : kStoreDisk;
  if (!managerMounted(kStoreVolumes[store])) {
    switchSelect(button, kStoreDisk);
    managerNotice(STR_MGR_STORE_MISSING);
    if (g_store == kStoreDisk) return;
  }
  g_store = managerMounted(kStoreVolumes[store]) ? store : kStoreDisk;
  relist(m, kPvrFolders[g_store]);
}

void close(PVRManagerExt* m) { managerClose(m); }

void saveAnswered(MessagePrompt*, int32_t answer, void* tag) {
  PVRManagerExt* m = managerOf(tag);
  if (!m) return;
  if (answer == 0 && !pvrProviderSave(m->provider)) return managerNotice(STR_SAVE_FAILED);
  close(m);
}

void askClose(PVRManagerExt* m) {
  if (!pvrProviderModified(m->provider)) return close(m);
  if (Prompt* p = promptYesNo(resString(STR_SAVE_CHANGES), saveAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

// Deletes the entry: a recording with all its files, a folder with the recordings listed in it.
bool deleteEntry(const PvrEntry& e) {
  if (e.recording) return recordingDeleteWhole(*e.recording);
  bool all = true;
  for (const RecordingRef& r : recordingListFolder(e.folder.path)) all = recordingDeleteWhole(*r) && all;
  return all;
}

void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  PVRManagerExt* m = managerOf(tag);
  const PvrEntry* e = m ? current(m) : nullptr;
  if (!e || answer != 0) return;
  if (e->recording && playerRecording() && playerRecording()->id == e->recording->id) playerStop();
  if (!deleteEntry(*e)) {
    managerNotice(STR_MGR_DELETE_FAILED);
    relist(m, *m->provider->folder);
    return;
  }
  pvrProviderRemove(m->provider, tableRowPos(m->table, m->table->cursor));
  tableSetProvider(m->table, m->provider);
  tableRefresh(m->table);
  showInfo(m);
}

void renamed(Dialog* dialog, int32_t answer, void* tag) {
  PVRManagerExt* m = managerOf(tag);
  PvrEntry* e = m ? current(m) : nullptr;
  if (!e || !e->recording || answer != 1) return;
  e->recording->title = inputText(static_cast<TextInputDialog*>(dialog)->input);
  e->changed = true;
  tableRefresh(m->table);
  showInfo(m);
}

void rename(PVRManagerExt* m) {
  const PvrEntry* e = current(m);
  if (!e || !e->recording) return;
  playerStop();
  TextInputRecord r;
  r.dialog.titleId = STR_MGR_RENAME;
  r.dialog.callback = renamed;
  r.dialog.userData = tagOf(m);
  r.input.text = e->recording->title.c_str();
  r.input.maxLength = kTitleMax;
  if (TextInputDialog* d = textDialogNew(&r)) desktopShowAndFocus(desktopGet(), d);
}

void play(PVRManagerExt* m, PvrEntry* e) {
  if (e->isFolder) return relist(m, e->folder.path);
  if (e->recording->mediaKind != kMediaVideo) return;  // music and pictures: not played here
  m->reselectOnClose = false;
  if (playerIsPlaying()) return close(m);
  RecordingRef copy = std::make_shared<Recording>(*e->recording);
  close(m);
  playerPlay(copy);
}

void askDelete(PVRManagerExt* m) {
  if (Prompt* p = promptYesNo(resString(STR_MGR_DELETE), deleteAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

void toggleLock(PVRManagerExt* m, PvrEntry* e) {
  e->recording->lockFlag = e->recording->lockFlag ? 0 : 1;
  e->changed = true;
  tableRefresh(m->table);
}

enum PinAction : int32_t { kPinNone, kPinPlay, kPinDelete, kPinLock };

// Runs the action on the entry under the cursor, when it is still the recording the PIN was asked for.
void runAction(PVRManagerExt* m, int32_t action) {
  PvrEntry* e = current(m);
  if (!e) return;
  switch (action) {
    case kPinPlay:
      return play(m, e);
    case kPinDelete:
      return askDelete(m);
    case kPinLock:
      if (e->recording) toggleLock(m, e);
      return;
    default:
      return;
  }
}

int pinAnswered(void*, int32_t granted, void* tag) {
  PVRManagerExt* m = managerOf(tag);
  if (!m) return 0;
  const int32_t action = std::exchange(m->pinAction, kPinNone);
  const PvrEntry* e = current(m);
  if (!granted || !e || !e->recording || e->recording->id != m->pinRecording) return 0;
  runAction(m, action);
  return 1;
}

// The action at once, or after the PIN when `ask` (a refused PIN leaves the entry as it was).
void withPin(PVRManagerExt* m, int32_t action, bool ask) {
  const PvrEntry* e = current(m);
  if (!ask || !e || !e->recording) return runAction(m, action);
  m->pinAction = action;
  m->pinRecording = e->recording->id;
  pinRequest(pinAnswered, tagOf(m), 1, 1, nullptr);
}

// Locked recordings ask for the PIN before they play or go while the recordings lock is on.
bool lockedAsks(const PvrEntry* e) {
  RecordRef<Configuration> c = configGet();
  return e && e->recording && e->recording->lockFlag && c && c->lockRecording;
}

bool lockToggleAsks() {
  RecordRef<Configuration> c = configGet();
  return c && c->lockAsksPin;
}

// The DVR state's winding and the on-screen manager's volume.
void wind(bool forward) {
  OSDManager* o = osdManagerPeek();
  if (!playerIsPlaying()) return;
  if (o) return viewWind(o, forward);
  forward ? playerForward(0) : playerRewind(0);
}

void volume(int step) {
  if (OSDManager* o = osdManagerPeek()) return viewVolume(o, step);
  tvSetVolume(tvVolume() + step * tvVolumeStep());
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<PVRManagerExt*>(self);
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  PvrEntry* e = current(m);
  switch (event->p[0]) {
    case kKeyOk:
      if (e) withPin(m, kPinPlay, lockedAsks(e));
      return 1;
    case kKeyBack: {
      const std::string& folder = *m->provider->folder;
      if (folder != kPvrFolders[g_store]) {
        std::string parent = folder.substr(0, folder.size() - 1);
        relist(m, parent.substr(0, parent.find_last_of('/') + 1));
      }
      return 1;
    }
    case kKeyExit:
    case kKeyMenu:
      askClose(m);
      return 1;
    case kKeyLetterP:
      hddManagerOpen(g_store, m->serial);
      return 1;
    case kKeyText:
      copyManagerOpen();
      return 1;
    case kKeyColour1:
      if (e) withPin(m, kPinDelete, lockedAsks(e));
      return 1;
    case kKeyColour2:
      rename(m);
      return 1;
    case kKeyColour3:
      if (e && e->recording) withPin(m, kPinLock, lockToggleAsks());
      return 1;
    case kKeyPause:
      if (playerView().mode == kPlayerPaused)
        playerResume();
      else if (playerIsPlaying())
        playerPause();
      return 1;
    case kKeyStop:
      playerStop();
      return 1;
    case kKeyRewind:
    case kKeyForward:
      wind(event->p[0] == kKeyForward);
      return 1;
    case kKeyVolUp:
    case kKeyVolDown:
      volume(event->p[0] == kKeyVolUp ? 1 : -1);
      return 1;
    case kKeyTvRadio:
      return listenerHandle(m->store, event);
    case kKeyList:
      return listenerHandle(m->sort, event);
    default: {
      const int consumed = listenerHandle(m->table, event);
      if (consumed) showInfo(m);
      return consumed;
    }
  }
}

}  // namespace

int pvrManagerStore() { return g_store; }

void pvrManagerRefresh(PVRManagerExt* m) {
  if (m) relist(m, *m->provider->folder);
}

int PVRManagerExt::classInit(Object* self, void* argument) {
  // The screen keeps the picture but no playback: it stops, and the pop-ups close before the window
  // joins the Desktop.
  if (playerIsPlaying()) {
    if (OSDManager* o = osdManagerPeek())
      viewStopPlayer(o);  // and back to the live picture
    else
      playerStop();
  }
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* m = static_cast<PVRManagerExt*>(self);
  m->handleEvent = handleKeys;
  if (!managerMounted(kStoreVolumes[g_store])) g_store = kStoreDisk;
  ComboRecord combo;
  combo.width = kComboWidth;
  combo.count = 4;
  combo.key = int32_t(kKeyList);
  combo.options = kSorts;
  combo.selected = sorted;
  combo.userData = tagOf(m);
  SwitchButtonRecord stores{2, int32_t(kKeyTvRadio), kIconStoreKey, kStores, storeSwitched, tagOf(m)};
  if (!(m->provider = object_create<PVRManTableExtProvider>(const_cast<char*>(kPvrFolders[g_store]))) ||
      !(m->table = object_create<PVRManTableExt>()) || !(m->sort = comboNew(&combo)) ||
      !(m->store = switchButtonNew(stores)) || !(m->title = titleNew(STR_MGR_RECORDINGS)))
    return 0;
  for (WindowTitle*& line : m->info)
    if (!(line = titleNew(0))) return 0;
  switchSelect(m->store, g_store);
  m->table->setColumns(4, kColumns);
  tableSetHeaders(m->table, kHeaders);
  const Rect content = appContentRect(m);
  widgetResize(m->title, content.width, -1);
  containerAddChild(m, m->title, content.x, content.y);
  int32_t y = content.y + titleHeight(m->title) + 4;
  m->store->resize(content.width - kComboWidth - 8, 32);
  containerAddChild(m, m->store, content.x, y);
  m->sort->resize(kComboWidth, -1);
  containerAddChild(m, m->sort, content.x + content.width - kComboWidth, y);
  y += 40;
  const int32_t rows = (content.y + content.height - y - m->table->headerHeight) / kRowHeight;
  m->table->setRows(rows, kRowHeight);
  widgetResize(m->table, widgetRect(m->table).width, rows * kRowHeight + m->table->headerHeight);
  containerAddChild(m, m->table, content.x, y);
  // The preview area at the right of the table, the information below it.
  const int32_t infoX = content.x + widgetRect(m->table).width + 8;
  const int32_t infoWidth = content.x + content.width - infoX;
  int32_t infoY = y + kInfoTop;  // the preview area (188 x 152) lies above
  for (WindowTitle* line : m->info) {
    titleSetFont(line, kFontSmall);
    widgetResize(line, infoWidth, -1);
    containerAddChild(m, line, infoX, infoY);
    infoY += titleHeight(line);
  }
  tableSetProvider(m->table, m->provider);
  containerSetFocusChild(m, m->table);
  showTitle(m);
  showInfo(m);
  return 1;
}

void PVRManagerExt::classDestroy(Object* self) {
  auto* m = static_cast<PVRManagerExt*>(self);
  // Back to TV control's channel (previews may have shown something else), unless a playback starts.
  if (m->table && m->reselectOnClose && !playerIsPlaying())
    if (RecordRef<Channel> c = tvCurrentChannel()) {
      if (OSDManager* o = osdManagerPeek())
        osdTune(o, c.get());
      else
        tvSelectChannel(c.get(), kTvMain, tvMode(), false);
    }
  widgetDestroy(m->table);
  widgetDestroy(m->sort);
  widgetDestroy(m->store);
  widgetDestroy(m->title);
  for (WindowTitle*& line : m->info) {
    widgetDestroy(line);
    line = nullptr;
  }
  object_delete(m->provider);
  m->table = nullptr;
  m->sort = nullptr;
  m->store = nullptr;
  m->title = nullptr;
  m->provider = nullptr;
}

std::string PVRManagerExt::shownText() const {
  return (provider ? *provider->folder : std::string()) + " " + std::to_string(pvrProviderCount(provider)) + " entries";
}

bool pvrManagerOpen() {
  PVRManagerExt* m = object_create<PVRManagerExt>();
  return m && desktopShowAndFocus(desktopGet(), m);
}
