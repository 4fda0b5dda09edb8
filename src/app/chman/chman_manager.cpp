/*
 * The channel manager window. It holds a TV/radio switch, a sort combo box, an optional
 * satellite-filter title, the channel table fed by a provider, and an information line for the row
 * under the cursor. Keys open the editor, favourite, group-deletion and PID dialogs. Their
 * callbacks find the window again by serial, apply the result to the provider or record, mark the
 * table modified and refresh with the cursor kept. Leaving asks whether to save when edits are
 * pending, then commits or discards. It saves the database when dialogs changed it, and closes by
 * posting a destroy-window event.
 */
#include "app/chman/chman_manager.h"

#include <algorithm>
#include <cstdio>

#include "app/channelbar/chman_provider.h"
#include "app/channelbar/satellite_selection.h"
#include "app/chman/chman_form.h"
#include "app/chman/chman_numbers.h"
#include "app/chman/chman_table.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/switch_button.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "store/containers/map.h"

namespace {

constexpr int32_t kX = 64, kY = 48, kWidth = 592, kHeight = 480, kRowHeight = 30;
constexpr int32_t kIconSwitch = 87, kIconFilter = 92;
constexpr size_t kSatelliteNameMax = 16;

// Key caps of the help bar: red 72, green 73, yellow 75, blue 74.
constexpr int32_t kCapRed = 72, kCapGreen = 73, kCapBlue = 74, kCapYellow = 75;
const HelpItem kColourItems[] = {{kHelpIcon, kCapRed, 4},
                                 {kHelpText, STR_CHMAN_HELP_MARK, 16},
                                 {kHelpIcon, kCapGreen, 4},
                                 {kHelpText, STR_CHMAN_HELP_GROUP, 16},
                                 {kHelpIcon, kCapYellow, 4},
                                 {kHelpText, STR_CHMAN_HELP_LOCK, 16},
                                 {kHelpIcon, kCapBlue, 4},
                                 {kHelpText, STR_CHMAN_HELP_SKIP, 14},
                                 {kHelpEnd, 0, 0}};
const HelpItem kKeyItems[] = {{kHelpText, STR_CHMAN_HELP_KEYS, 80}, {kHelpEnd, 0, 0}};
// The item counts leave out the kHelpEnd marker: 8 items in the colour row and 1 in the key row.
const HelpRow kHelpRows[] = {{kColourItems, 8}, {kKeyItems, 1}};
const HelpDescription kHelp = {kHelpRows, 2};

// comboSelected returns an index into this list, which sortChosen clamps to 0..3.
const MenuEntry kSorts[] = {{kSortByWorkingNumber, 0, STR_CHMAN_SORT_NUMBER, nullptr, 0},
                            {kSortByName, 0, STR_CHMAN_SORT_NAME, nullptr, 0},
                            {kSortByFrequency, 0, STR_CHMAN_SORT_TRANSPONDER, nullptr, 0},
                            {kSortFreeFirst, 0, STR_CHMAN_SORT_FREE, nullptr, 0}};

// Callbacks get the window's serial, so managerOf returns null once the window is gone and late
// callbacks do nothing.
void* tagOf(ChManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
ChManager* managerOf(void* tag) { return live_findAs<ChManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

// These product variants get the satellite filter title and the EPG key that opens the satellite
// selection.
bool hasSatelliteFilter(int variant) { return variant == 1 || variant == 5 || (variant >= 9 && variant <= 17); }

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The line has no band of its own: the window repaints behind the new text. It reads the row's
// record, so edits not saved yet (PIDs) show at once.
void showInfo(ChManager* m) {
  if (!m->info) return;
  Object* record = nullptr;
  const Channel* c = tableRecord(m->table, m->table->cursor, 0, &record) ? object_as<Channel>(record) : nullptr;
  titleSetText(m->info, chmanInfoLine(c).c_str());
  widgetRedraw(m);
}

// The rows again with the cursor kept on the channel it was on.
void refresh(ChManager* m, uint32_t select = 0) {
  // A non-zero `select` wins over the current cursor. Setting the provider again rebuilds the
  // rows, so the channel is selected again afterwards.
  const uint32_t id = select ? select : tableCursorId(m->table);
  tableSetProvider(m->table, m->provider);
  if (id) tableSelectId(m->table, id);
  showInfo(m);
  widgetRedraw(m);
}

void reload(ChManager* m) {
  // Filters by the switch's current mode and the chosen satellite.
  chmanSetFilter(m->provider, switchIndex(m->mode), 0, m->satellite);
  refresh(m);
}

// Destruction is posted as an event rather than done here, so the window is still whole while the
// current handler or prompt callback finishes.
void closeManager(ChManager* m) {
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(m);
  eventPost(nullptr, kEventDestroyWindow, &payload);
}

// Unsaved edits are the table's modified flag, changes held by the provider, or any marked
// channel.
bool hasEdits(ChManager* m) {
  return m->table->modified || providerChangeCount(m->provider) > 0 || mapFirst(m->provider->marked) != nullptr;
}

void leaveAnswered(MessagePrompt*, int32_t answer, void* tag) {
  ChManager* m = managerOf(tag);
  if (!m) return;
  // Answer 0 saves. If the commit fails, a notice appears and the window stays open. Any other
  // answer discards, but database changes made through the dialogs are still saved.
  if (answer == 0) {
    if (!chmanCommit(m->provider)) return chmanNotice(STR_SAVE_FAILED);
  } else {
    chmanDiscard(m->provider);
    if (m->databaseChanged) chmanSaveDatabase();
  }
  closeManager(m);
}

// --- editing ---

void doMove(ChManager* m, uint32_t id, int32_t number) {
  RecordRef<Configuration> c = configGet();
  {
    ChManWait wait;
    chmanMove(m->provider, id, number, c && c->renumber);
  }
  // The next editor proposes the following number: after a move to 5, it starts at 6.
  m->nextNumber = number + 1;
  m->table->modified = true;
  refresh(m, id);
}

void moveAnswered(MessagePrompt*, int32_t answer, void* tag) {
  ChManager* m = managerOf(tag);
  if (m && answer == 0 && m->pendingId) doMove(m, m->pendingId, m->pending.number);
  // pendingId is cleared whatever the answer, so a later prompt cannot replay an old move.
  if (m) m->pendingId = 0;
}

void edited(const ChannelEdit& edit, void* tag) {
  if (ChManager* m = managerOf(tag)) chmanApplyEdit(m, edit);
}

void openEditor(ChManager* m) {
  const uint32_t id = tableCursorId(m->table);
  RecordRef<Channel> stored = channelById(id);
  // Nothing opens unless the cursor is on a channel that is still in the database.
  if (!id || !stored) return;
  Object* record = nullptr;
  const Channel* c = tableRecord(m->table, m->table->cursor, 0, &record) ? object_as<Channel>(record) : nullptr;
  ChannelEdit preset;
  // Until a move sets nextNumber, the editor starts with the channel's working number.
  preset.number = m->nextNumber ? m->nextNumber : chmanWorkingNumber(m->provider, id);
  if (c) preset.name.assign(c->name.begin(), c->name.end());
  editChannelOpen(preset, edited, tagOf(m));
}

void favNamed(void* tag) {
  // Favourite names are stored straight away, so only the final database save is flagged.
  if (ChManager* m = managerOf(tag)) m->databaseChanged = true;
}

void groupDeleted(int, void* tag) {
  ChManager* m = managerOf(tag);
  if (!m) return;
  m->databaseChanged = true;
  // Edits and marks of channels that are gone would make the save fail: they go first.
  chmanForgetGone(m->provider);
  reload(m);
}

void pidsEdited(const ChannelPids& pids, void* tag) {
  ChManager* m = managerOf(tag);
  Object* record = nullptr;
  // Writes into the table's record for the row under the cursor. The dialog keeps each value at or
  // below 8191, so uint16_t holds it unchanged.
  if (!m || !tableRecord(m->table, m->table->cursor, 1, &record)) return;
  auto* c = object_as<Channel>(record);
  if (!c) return;
  c->videoPid = uint16_t(pids.video);
  // The audio PID goes to the first audio track and is dropped when the channel has none.
  if (!c->audio.empty()) c->audio[0].pid = uint16_t(pids.audio);
  c->pcrPid = uint16_t(pids.pcr);
  c->teletextPid = uint16_t(pids.teletext);
  m->table->modified = true;
  refresh(m, c->serial);
}

void openPids(ChManager* m) {
  Object* record = nullptr;
  const Channel* c = tableRecord(m->table, m->table->cursor, 0, &record) ? object_as<Channel>(record) : nullptr;
  if (!c) return;
  // A channel without audio tracks shows audio PID 0.
  ChannelPids pids{c->videoPid, c->audio.empty() ? 0 : c->audio[0].pid, c->pcrPid, c->teletextPid};
  pidInputOpen(pids, pidsEdited, tagOf(m));
}

// --- the list choices ---

void sortChosen(ComboBox* combo, int32_t, void* user) {
  auto* m = static_cast<ChManager*>(user);
  const int32_t code = kSorts[std::clamp(comboSelected(combo), 0, 3)].value;
  m->lastSort = code;
  // The frequency choice only reorders the list. The others renumber the channels and mark the
  // table modified, and the working-number choice passes kSortByNumber as the order and its own
  // code as the second argument.
  if (code == kSortByFrequency) {
    chmanSort(m->provider, code);
  } else {
    ChManWait wait;
    chmanRenumberBy(m->provider, code == kSortByWorkingNumber ? kSortByNumber : code, code);
    m->table->modified = true;
  }
  refresh(m);
}

void modeSwitched(SwitchButton*, int32_t, void* user) {
  auto* m = static_cast<ChManager*>(user);
  // A number proposed from the other list would not fit the new one, so the proposal is dropped.
  m->nextNumber = 0;
  reload(m);
}

void satelliteChosen(int32_t satellite, const char16_t* name, void* tag) {
  ChManager* m = managerOf(tag);
  if (!m) return;
  m->satellite = satellite;
  if (m->title) {
    std::u16string text = resString(m->title->titleId);
    // The title shows the satellite's name, or the title resource again for all satellites.
    if (satellite != kAllSatellitesFilter && name) text = name;
    titleSetText(m->title, text.c_str());
  }
  // The wait prompt is shown only when filtering by one satellite.
  if (satellite == kAllSatellitesFilter) return reload(m);
  ChManWait wait;
  reload(m);
}

int managerKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<ChManager*>(self);
  // A change event only refreshes the information line.
  if (event->kind == kEventChanged) {
    showInfo(m);
    return 1;
  }
  // Only key presses are handled here. Other events go to the container.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  switch (event->p[0]) {
    case kKeyBack:
    case kKeyOk:
    case kKeyExit:
    case kKeyMenu:
      chmanLeave(m);
      return 1;
    case kKeyInfo:
      openEditor(m);
      return 1;
    case kKeyFav:
      favNameOpen(favNamed, tagOf(m));
      return 1;
    case kKeyColour2:
      // Group deletion opens only when the cursor is on a channel.
      if (tableCursorId(m->table)) deleteGroupOpen(tableCursorId(m->table), groupDeleted, tagOf(m));
      return 1;
    case kKeyText:
      openPids(m);
      return 1;
    case kKeyEpg:
      // Without the satellite filter, the EPG key is swallowed and does nothing.
      if (!hasSatelliteFilter(productVariant())) return 1;
      satelliteSelectionOpen(kX, kY, m->satellite, satelliteChosen, tagOf(m));
      return 1;
    case kKeyList:
      return listenerHandle(m->sort, event);
    case kKeyTvRadio:
      return listenerHandle(m->mode, event);
    // The list and TV/radio keys go to the combo box and the switch, and any other key goes to the
    // table.
    default:
      return listenerHandle(m->table, event);
  }
}

// The satellite part of the information line: name, TP, frequency, polarisation, symbol rate.
std::u16string transportText(const Transport& t) {
  char buffer[64];
  switch (deliveryOf(t.satelliteId)) {
    case DeliverySystem::satellite: {
      RecordRef<Satellite> s = satelliteById(t.satelliteId);
      std::u16string name = s ? std::u16string(s->name.begin(), s->name.end()) : std::u16string();
      // The name is cut to 16 characters. With polarisation 1, frequency 11778 and symbol rate
      // 27500, the line reads "<name> <transponder text> 11778 H 27500", and any other
      // polarisation shows as V.
      if (name.size() > kSatelliteNameMax) name.resize(kSatelliteNameMax);
      std::snprintf(buffer, sizeof buffer, " %u %s %u", unsigned(t.frequency), t.polarisation == 1 ? "H" : "V",
                    unsigned(t.symbolRate));
      return name + u" " + resString(STR_TRANSPONDER) + ascii(buffer);
    }
    case DeliverySystem::ip: {
      const uint32_t a = t.frequency;  // network order
      std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u:%u", unsigned(a & 0xFF), unsigned(a >> 8 & 0xFF),
                    unsigned(a >> 16 & 0xFF), unsigned(a >> 24), unsigned(t.symbolRate));
      return ascii(buffer);
    }
    default:
      // The frequency is counted in kHz: 474250 gives "474.250 MHz".
      std::snprintf(buffer, sizeof buffer, "%u.%03u MHz", unsigned(t.frequency / 1000), unsigned(t.frequency % 1000));
      return ascii(buffer);
  }
}

}  // namespace

// A null channel gives an empty line, and a channel without a transport gives only the PID part,
// such as " V101 A102 P101 T0".
std::u16string chmanInfoLine(const Channel* c) {
  if (!c) return u"";
  RecordRef<Transport> t = transportOfChannel(c);
  char pids[64];
  std::snprintf(pids, sizeof pids, " V%u A%u P%u T%u", unsigned(c->videoPid),
                unsigned(c->audio.empty() ? 0 : c->audio[0].pid), unsigned(c->pcrPid), unsigned(c->teletextPid));
  return (t ? transportText(*t.get()) : std::u16string()) + ascii(pids);
}

void chmanApplyEdit(ChManager* m, const ChannelEdit& edit) {
  const uint32_t id = tableCursorId(m->table);
  if (!m || !id) return;
  Object* record = nullptr;
  const Channel* shown = tableRecord(m->table, m->table->cursor, 0, &record) ? object_as<Channel>(record) : nullptr;
  // The name is written to the provider's writable copy only when it differs. This happens before
  // the number is looked at, so it holds even if the swap below is refused.
  if (shown && std::u16string(shown->name.begin(), shown->name.end()) != edit.name) {
    if (Channel* c = chmanWritable(m->provider, id)) {
      c->name = edit.name.c_str();
      m->table->modified = true;
    }
  }
  const int32_t old = chmanWorkingNumber(m->provider, id);
  if (edit.number == old) return refresh(m, id);
  if (edit.mode == kEditSwap) {
    // A refused swap shows a notice and returns without a refresh.
    if (chmanSwap(m->provider, id, edit.number) == SwapResult::refused) return chmanNotice(STR_CHMAN_OTHER_SATELLITE);
    m->table->modified = true;
    return refresh(m, id);
  }
  // With no satellite filter, the move happens at once. With a filter, the edit is kept in pending
  // until the yes/no prompt is answered in moveAnswered.
  if (m->satellite == kAllSatellitesFilter) return doMove(m, id, edit.number);
  m->pending = edit;
  m->pendingId = id;
  if (Prompt* p = promptYesNo(resString(STR_CHMAN_FILTERED), moveAnswered, tagOf(m)))
    desktopShowAndFocus(desktopGet(), p);
}

void chmanLeave(ChManager* m) {
  if (!m) return;
  // With pending edits, the prompt decides, and leaveAnswered finishes the job.
  if (hasEdits(m)) {
    if (Prompt* p = promptYesNo(resString(STR_SAVE_CHANGES), leaveAnswered, tagOf(m)))
      desktopShowAndFocus(desktopGet(), p);
    return;
  }
  if (m->databaseChanged) chmanSaveDatabase();
  closeManager(m);
}

int ChManager::classInit(Object* self, void* argument) {
  (void)argument;
  AppWindowRecord record{kWidth, kHeight, 54};
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* m = static_cast<ChManager*>(self);
  m->handleEvent = managerKeys;
  widgetSetBounds(m, kX, kY, kWidth, kHeight);
  // The window opens in the mode the TV is in, and the provider is built for that list.
  const int32_t radio = tvMode() ? 1 : 0;
  ChManProviderRecord pr;
  pr.radio = radio;
  if (!(m->provider = chmanProviderNew(pr))) return 0;
  static const SwitchOptionRecord kModes[] = {{{0, 0, STR_MODE_TV, 0, 0}}, {{0, 0, STR_MODE_RADIO, 0, 1}}};
  SwitchButtonRecord modes{2, int32_t(kKeyTvRadio), kIconSwitch, kModes, modeSwitched, m};
  const int variant = productVariant();
  const bool wideSort = (variant >= 2 && variant <= 4) || (variant >= 6 && variant <= 8);
  ComboRecord sorts;
  sorts.width = wideSort ? 420 : 200;
  sorts.count = 4;
  sorts.key = int32_t(kKeyList);
  sorts.options = kSorts;
  sorts.selected = sortChosen;
  sorts.userData = m;
  m->mode = switchButtonNew(modes);
  m->sort = comboNew(&sorts);
  m->info = titleNew(0);
  if (!m->mode || !m->sort || !m->info) return 0;
  switchSelect(m->mode, radio);
  const Rect content = appContentRect(m);
  m->mode->resize(120, 32);
  containerAddChild(m, m->mode, content.x + 4, content.y);
  m->sort->resize(sorts.width, -1);
  containerAddChild(m, m->sort, content.x + 132, content.y);
  // The filter title is right-aligned and at least 220 pixels wide.
  if (hasSatelliteFilter(variant)) {
    const int32_t id = variant == 1 || variant == 5 ? STR_ALL_SATELLITES
                       : (variant == 9 || variant == 10 || variant == 12 || variant == 15 || variant == 16)
                           ? STR_ALL_SOURCES
                           : STR_SOURCES_ALL;
    if (!(m->title = titleNew(id))) return 0;
    titleSetIcons(m->title, kIconFilter, 0);
    // The filter's name in the small font over the room right of the sort combo box.
    titleSetFont(m->title, kFontSmall);
    // For a content width of 584 and a 200-pixel sort box, this gives 584 - 4 - 340 = 240.
    const int32_t width = std::max(220, content.width - 4 - (132 + sorts.width + 8));
    m->title->resize(width, -1);
    containerAddChild(m, m->title, content.x + content.width - width - 4, content.y);
  }
  const int32_t top = content.y + 40;
  titleSetFont(m->info, kFontSmall);
  m->info->resize(576, -1);
  const int32_t infoY = content.y + content.height - titleHeight(m->info);
  containerAddChild(m, m->info, content.x + (content.width - 576) / 2, infoY);
  // The rows fill the height between the top of the table and the information line. If that gap
  // minus 4 and the header is 330 pixels, the table gets 11 rows, and it always gets at least one.
  const int32_t rows = (infoY - 4 - top - kTableHeaderHeight) / kRowHeight;
  if (!(m->table = chmanTableNew(std::max(1, rows)))) return 0;
  containerAddChild(m, m->table, content.x + (content.width - widgetRect(m->table).width) / 2, top);
  containerSetFocusChild(m, m->table);
  widgetSetHelp(m->table, &kHelp);
  tableSetProvider(m->table, m->provider);
  // The cursor starts on the channel currently on air.
  if (RecordRef<Channel> onAir = tvCurrentChannel()) tableSelectId(m->table, onAir->serial);
  showInfo(m);
  return 1;
}

void ChManager::classDestroy(Object* self) {
  auto* m = static_cast<ChManager*>(self);
  widgetDestroy(m->table);
  widgetDestroy(m->mode);
  widgetDestroy(m->sort);
  widgetDestroy(m->title);
  widgetDestroy(m->info);
  object_delete(m->provider);
}

std::string ChManager::shownText() const { return "channel manager: " + (table ? table->shownText() : std::string()); }

// If the desktop cannot show the window, it is destroyed and null is returned.
ChManager* chmanOpen() {
  auto* m = object_create<ChManager>();
  if (!m) return nullptr;
  if (!desktopShowAndFocus(desktopGet(), m)) return widgetDestroy(m), nullptr;
  return m;
}
