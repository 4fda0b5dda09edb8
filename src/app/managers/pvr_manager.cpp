#include "app/managers/pvr_manager.h"

#include <utility>

#include "app/install/manager_window.h"
#include "app/managers/copy_manager.h"
#include "app/managers/hdd_manager.h"
#include "app/managers/list_player.h"
#include "app/managers/manager_ids.h"
#include "app/managers/pvr_man_provider.h"
#include "app/managers/recording_ops.h"
#include "app/managers/timer_rules.h"
#include "app/osd/osd_manager.h"
#include "app/viewing/view_actions.h"
#include "app/viewing/view_record.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_listener.h"
#include "gui/core/event_manager.h"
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
#include "gui/windows/windows_text.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "pvr/timers/timer_store.h"
#include "runtime/text/utf8.h"
#include "runtime/time/time_format.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kRowHeight = 30, kComboWidth = 200, kInfoTop = 160;
constexpr int32_t kPreviewWidth = 188, kPreviewHeight = 152;
// The video window at a quarter of the picture (180 x 144) fits into the preview area.
constexpr int32_t kPreviewVideoScale = 2, kPreviewVideoInset = 4;
// The screen's tick: the preview and information refresh after this many seconds.
constexpr int32_t kTickMs = 1000, kPreviewTicks = 9;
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
const HelpItem kColourItems[] = {{kHelpIcon, kCapRed, 4},
                                 {kHelpText, STR_MGR_HELP_DELETE, 17},
                                 {kHelpIcon, kCapGreen, 4},
                                 {kHelpText, STR_MGR_HELP_RENAME, 16},
                                 {kHelpIcon, kCapYellow, 4},
                                 {kHelpText, STR_MGR_HELP_LOCK, 14},
                                 {kHelpIcon, kCapOk, 5},
                                 {kHelpText, STR_MGR_HELP_PLAY, 16},
                                 {kHelpEnd, 0, 0}};
const HelpItem kKeyItems[] = {{kHelpText, STR_MGR_HELP_KEYS, 80}, {kHelpEnd, 0, 0}};
const HelpRow kHelpRows[] = {{kColourItems, 8}, {kKeyItems, 1}};
const HelpDescription kHelp = {kHelpRows, 2};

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
  std::u16string lines[6];
  const PvrEntry* e = current(m);
  if (e && e->recording) {
    const Recording& r = *e->recording;
    const int32_t icon = pvrMediaIcon(r.mediaKind, r.mediaPath);
    // The receiver's own files carry the time they were made: video, captured pictures and sound.
    const bool dated = r.mediaKind == kMediaVideo || icon == kIconCap || pvrUpperExtension(r.mediaPath) == ".AU";
    int n = 0;
    lines[n++] = r.title;
    lines[n++] = r.channelText;
    if (dated) {
      const int64_t local = int64_t(r.start) + timersLocalOffset();
      lines[n++] = std::u16string(resString(STR_DATE)) + u": " + timerDateText(local);
      lines[n++] = std::u16string(resString(STR_TIME)) + u": " + timerTimeText(local);
    }
    if (r.mediaKind != kMediaPicture) {
      char16_t buf[kTimeTextUnits];
      lines[n++] = std::u16string(resString(STR_MGR_DURATION)) + u": " + time_format(r.duration, 1, buf);
    }
    lines[n++] = std::u16string(resString(STR_MGR_SIZE)) + u": " + widen(recordingSizeText(e->bytes, 0));
  }
  for (int i = 0; i < 6; i++) titleSetText(m->info[i], lines[i].c_str());
}

// The preview area on the screen (the window may move when it shows).
Rect previewRect(const PVRManagerExt* m) {
  const Rect window = widgetRect(m);
  return Rect{window.x + m->previewArea.x, window.y + m->previewArea.y, m->previewArea.width, m->previewArea.height};
}

// The video window into the preview area. Set again at every tick: the change of viewing state that
// follows the start of a playback puts the picture back to full size.
void scaleVideo(const PVRManagerExt* m) {
  const Rect area = previewRect(m);
  if (DecoderControl* av = avControl())
    av->avVideoWindow(kPreviewVideoScale, area.x + kPreviewVideoInset, area.y + kPreviewVideoInset);
}

// Stops the player and goes back to the live picture where the on-screen manager runs.
void stopPlayback() {
  if (OSDManager* o = osdManagerPeek())
    viewStopPlayer(o);
  else
    playerStop();
}

// Ends the preview: its list player goes, a video preview stops and the picture is full size again.
void stopPreview(PVRManagerExt* m, bool redraw = true) {
  m->ticks = 0;
  bool stopped = false;
  if (ListPlayer* p = live_findAs<ListPlayer>(std::exchange(m->previewPlayer, 0))) {
    widgetDestroy(p);
    stopped = true;
  }
  if (const uint32_t id = std::exchange(m->previewVideo, 0)) {
    RecordingRef playing = playerRecording();
    if (playing && playing->id == id) stopPlayback();
    if (DecoderControl* av = avControl()) av->avVideoWindow(0, 0, 0);
    stopped = true;
  }
  if (stopped && redraw && widgetIsShown(m)) widgetRedraw(m);
}

bool lockedAsks(const PvrEntry* e);

// The preview of the entry under the cursor: a video that no slot writes plays scaled into the preview
// area, music and pictures through a list player of that one entry. Nothing while another playback runs, and
// nothing for a locked entry while the recordings lock is on.
void startPreview(PVRManagerExt* m) {
  const PvrEntry* e = current(m);
  m->ticks = 0;
  if (!e || !e->recording || m->previewPlayer || m->previewVideo || playerIsPlaying() || lockedAsks(e)) return;
  const Recording& r = *e->recording;
  if (r.mediaKind == kMediaVideo) {
    if (tvRecordingInSlotWithId(r.id) || !playerPlay(std::make_shared<Recording>(r))) return;
    m->previewVideo = r.id;
    scaleVideo(m);
    if (widgetIsShown(m)) widgetRedraw(m);
    return;
  }
  const Rect area = previewRect(m);
  ListPlayerRecord rec;
  rec.items = {e->recording};
  rec.preview = true;
  rec.x = area.x;
  rec.y = area.y;
  rec.width = area.width;
  rec.height = area.height;
  rec.parent = m;
  rec.owner = m->serial;
  if (ListPlayer* p = listPlayerNew(rec)) m->previewPlayer = p->serial;
}

void listEnded(uint32_t owner) {
  if (PVRManagerExt* m = live_findAs<PVRManagerExt>(owner)) {
    m->listPlayer = 0;
    m->ticks = 0;
    desktopShowAndFocus(desktopGet(), m);
  }
}

// Music and pictures full screen from the entry on, through the rest of the list in its order. While
// the recordings lock is on, the locked entries after the first (for which the PIN was given) are
// passed over.
void playList(PVRManagerExt* m, const PvrEntry* e) {
  stopPreview(m);
  ListPlayerRecord rec;
  for (const PvrEntry& x : *m->provider->entries)
    rec.items.push_back(&x == e || !lockedAsks(&x) ? x.recording : nullptr);  // folders: none
  rec.start = int32_t(e - m->provider->entries->data());
  rec.owner = m->serial;
  rec.ended = listEnded;
  if (ListPlayer* p = listPlayerNew(rec)) m->listPlayer = p->serial;
}

void relist(PVRManagerExt* m, std::string folder) {
  stopPreview(m);
  pvrProviderSetFolder(m->provider, folder);
  tableSetProvider(m->table, m->provider);
  tableRefresh(m->table);
  showTitle(m);
  showInfo(m);
}

void sorted(ComboBox*, int32_t value, void* tag) {
  if (PVRManagerExt* m = managerOf(tag)) {
    stopPreview(m);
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
  stopPreview(m);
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
  stopPreview(m);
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
  if (e->recording->mediaKind != kMediaVideo) return playList(m, e);
  stopPreview(m, false);  // the preview is not a playback that keeps the screen from playing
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
  if (event->kind == kEventTick) {
    if (m->previewVideo) scaleVideo(m);
    // The information again, and the preview when nothing plays and the screen has the keys.
    if (++m->ticks >= kPreviewTicks) {
      m->ticks = 0;
      showInfo(m);
      if (!playerIsPlaying() && !m->previewPlayer && hasFocusWithin(m)) startPreview(m);
    }
    return 1;
  }
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  PvrEntry* e = current(m);
  switch (event->p[0]) {
    case kKeyOk:
      if (e) withPin(m, kPinPlay, lockedAsks(e));
      return 1;
    case kKeyBack: {
      stopPreview(m);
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
    case kKeyLetterP: {
      // The disk manager opens over the store switch, 8 pixels up and left of it.
      const Rect at = widgetRect(m->store);
      hddManagerOpen(g_store, m->serial, at.x - 8, at.y - 8);
      return 1;
    }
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
      else
        startPreview(m);
      return 1;
    case kKeyStop:
      stopPreview(m);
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
      const PvrEntry* before = e;
      const int consumed = listenerHandle(m->table, event);
      if (consumed && current(m) != before) stopPreview(m);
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
  // The screen keeps the picture but no playback: it stops (back to the live picture), and the pop-ups
  // close before the window joins the Desktop.
  if (playerIsPlaying()) stopPlayback();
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
  m->previewArea = Rect{infoX, y, kPreviewWidth, kPreviewHeight};
  int32_t infoY = y + kInfoTop;
  // Lines of the small font, close together and from the left, so that six fit above the help bar.
  const int32_t lineHeight = themeFontSize(kFontSmall) + 6;
  for (WindowTitle* line : m->info) {
    titleSetFont(line, kFontSmall);
    line->halign = kAlignStart;
    widgetResize(line, infoWidth, lineHeight);
    containerAddChild(m, line, infoX, infoY);
    infoY += lineHeight;
  }
  tableSetProvider(m->table, m->provider);
  widgetSetHelp(m->table, &kHelp);
  containerSetFocusChild(m, m->table);
  showTitle(m);
  showInfo(m);
  ticksStartEvery(m, kTickMs);
  return 1;
}

void PVRManagerExt::classDestroy(Object* self) {
  auto* m = static_cast<PVRManagerExt*>(self);
  ticksStop(m);
  widgetDestroy(live_findAs<ListPlayer>(std::exchange(m->listPlayer, 0)));
  stopPreview(m, false);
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

int PVRManagerExt::paint(GraphicsContext* gc) {
  const int drawn = ApplicationWindow::paint(gc);
  // The video preview shows through the window.
  if (drawn && previewVideo) {
    const Rect area = previewRect(this);
    gc_clearRect(gc, area.x, area.y, area.width, area.height);
  }
  return drawn;
}

std::string PVRManagerExt::shownText() const {
  std::string text =
      (provider ? *provider->folder : std::string()) + " " + std::to_string(pvrProviderCount(provider)) + " entries";
  if (previewVideo) text += " preview video";
  if (const ListPlayer* p = live_findAs<ListPlayer>(previewPlayer)) text += " preview " + p->shownText();
  return text;
}

bool pvrManagerOpen() {
  PVRManagerExt* m = object_create<PVRManagerExt>();
  return m && desktopShowAndFocus(desktopGet(), m);
}
