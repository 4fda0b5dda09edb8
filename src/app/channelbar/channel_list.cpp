/*
 * A pop-up channel list: a table of channels fed by a channel-manager provider, with a TV/radio
 * switch, a favourite-group combo box and, on some product variants, a satellite filter. Moving
 * the cursor restarts a one-shot timer; when it fires, or on OK, the channel under the cursor is
 * tuned through g_tune and the channel bar shows it as a preview. Mode, group and satellite
 * changes all go through reload, which sets the provider's filter and puts the cursor on the
 * channel on air. Closing with back, exit, list or menu tunes back to the channel on air at
 * opening; every close destroys the window.
 */
#include "app/channelbar/channel_list.h"

#include <cstdio>

#include "app/channelbar/channelbar_register.h"
#include "app/channelbar/chman_provider.h"
#include "app/channelbar/satellite_selection.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table.h"
#include "gui/tables/table_look.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/switch_button.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/window_title.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kX = 64, kY = 48, kWidth = 420, kHeight = 480, kRowHeight = 30;
constexpr int32_t kModeWidth = 92, kGroupWidth = 248;  // the mode switch and the group combo box, side by side
constexpr uint32_t kGrey = 0xFF666666;

// An unknown id does nothing; the channel's radio flag picks the TV or radio mode.
void tuneDirect(uint32_t id) {
  RecordRef<Channel> c = channelById(id);
  // The on-screen manager's tuning call takes this place once it exists.
  if (c) tvSelectChannel(c.get(), kTvMain, c->radio ? 1 : 0, false);
}
// Replaced through channelListSetTune; a null tune restores tuneDirect.
ChannelListTune g_tune = tuneDirect;

// 64+224+30 = 318 pixels: the right-aligned number, the name and the scrambled-state image.
const TableColumn kColumns[] = {{64, kAlignEnd, kAlignCentre, kCellNumber, kChManNumber},
                                {224, kAlignStart, kAlignCentre, kCellText, kChManName},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kChManScrambled}};

// Key caps: 71 OK, 66 and 67 up and down, 70 exit, 73 the second colour key, 87 TV/radio, 91 favourites,
// 92 the guide key (the satellite filter, for the variants that have one).
// The list is narrow: no room for the up/down keys beside the three captions in every language. The
// window is as wide as a row of three captions with their caps (rooms in assets/texts/widths.txt).
const HelpItem kListKeys[] = {
    {kHelpIcon, 71, 4}, {kHelpText, STR_HELP_SELECT, 14}, {kHelpIcon, 70, 4}, {kHelpText, STR_BACK_CAPTION, 14},
    {kHelpIcon, 73, 4}, {kHelpText, STR_HELP_SEARCH, 14}, {kHelpEnd, 0, 0}};
const HelpItem kListChoices[] = {
    {kHelpIcon, 87, 4}, {kHelpText, STR_TV_RADIO, 15},  {kHelpIcon, 91, 4}, {kHelpText, STR_GROUP, 13},
    {kHelpIcon, 92, 4}, {kHelpText, STR_SATELLITE, 14}, {kHelpEnd, 0, 0}};
// Each row's count leaves out the end marker: six items each, four in the second row without the
// filter.
const HelpRow kHelpRows[] = {{kListKeys, 6}, {kListChoices, 6}};
const HelpDescription kListHelp = {kHelpRows, 2};
// Without the satellite filter the second row ends before the guide key.
const HelpItem kListChoicesNoFilter[] = {
    kListChoices[0], kListChoices[1], kListChoices[2], kListChoices[3], {kHelpEnd, 0, 0}};
const HelpRow kHelpRowsNoFilter[] = {{kListKeys, 6}, {kListChoicesNoFilter, 4}};
const HelpDescription kListHelpNoFilter = {kHelpRowsNoFilter, 2};

// 0 when nothing is on air, which matches no channel serial in the list.
uint32_t onAir() {
  RecordRef<Channel> c = tvCurrentChannel();
  return c ? c->serial : 0;
}

// The on-air row in the highlight colour, rows that cannot be watched in grey.
uint32_t rowColour(Table* t, int32_t row) {
  TablePos pos = tableRowPos(t, row);
  Object* record = nullptr;
  if (!pos || !t->provider->getRecord(pos, 0, &record)) return 0;
  const Channel* c = object_as<Channel>(record);
  if (!c) return 0;
  if (c->serviceFlags & kServiceNotOffered) return kGrey;
  return c->serial == onAir() ? themeColour(8, 3) : 0;
}

void previewNow(ChannelList* list) {
  const uint32_t id = tableCursorId(list->table);
  // An empty cursor (id 0) or the channel already on air is not tuned again, but the bar is still
  // shown.
  if (id && id != onAir()) g_tune(id);
  channelBarShowForPreview();
}

// The list leaves the screen (what it covered is drawn again) and is destroyed.
void closeList(ChannelList* list) {
  widgetHide(list);
  widgetDestroy(list);
}

// Each cursor move pushes the preview back by a full kChannelListPreviewMs; the tick handler stops
// the timer, so it fires only once.
void restartPreview(ChannelList* list) {
  ticksStop(list);
  ticksStartEvery(list, kChannelListPreviewMs);
}

void reload(ChannelList* list) {
  // The group value is 0 for all channels or the bit 1<<(n-1) for favourite group n. Without a
  // combo box, 0 is used.
  chmanSetFilter(list->provider, switchIndex(list->mode),
                 uint32_t(list->group ? list->group->options[size_t(comboSelected(list->group))].value : 0),
                 list->satellite);
  tableSetProvider(list->table, list->provider);
  tableSelectId(list->table, onAir());
  widgetRedraw(list);
}

void modeSwitched(SwitchButton*, int32_t, void* user) {
  auto* list = static_cast<ChannelList*>(user);
  reload(list);
  // The list behind the cursor changed, so the preview is scheduled again.
  restartPreview(list);
}

// True for variants 1, 5 and 9 through 17.
bool hasSatelliteFilter(int variant) { return variant == 1 || variant == 5 || (variant >= 9 && variant <= 17); }

// The satellite filter: the list (looked up again by its serial) filters, names the filter in its
// title and previews again.
void satelliteChosen(int32_t satellite, const char16_t* name, void* user) {
  // user carries the list's serial, not a pointer. If the list closed while the selection was
  // open, the lookup fails and the choice is dropped.
  auto* list = live_findAs<ChannelList>(uint32_t(reinterpret_cast<uintptr_t>(user)));
  if (!list) return;
  list->satellite = satellite;
  if (list->title) {
    std::u16string text = resString(list->title->titleId);
    // "All" or a missing name falls back to the title's own resource string.
    if (satellite != kAllSatellitesFilter && name) text = name;
    titleSetText(list->title, text.c_str());
  }
  reload(list);
  restartPreview(list);
}

// Unlike mode and satellite changes, a group change does not restart the preview.
void groupChosen(ComboBox*, int32_t, void* user) { reload(static_cast<ChannelList*>(user)); }

int listKeys(EventListener* self, const UiEvent* event) {
  auto* list = static_cast<ChannelList*>(self);
  if (event->kind == kEventClosePopUps) return closeList(list), 1;
  // The timer is stopped before tuning, so the preview runs once per pause of the cursor.
  if (event->kind == kEventTick) {
    ticksStop(list);
    previewNow(list);
    return 1;
  }
  // Key releases and other events go to the container.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  const intptr_t key = event->p[0];
  switch (key) {
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
    case kKeyColour1:
    case kKeyChUp:
    case kKeyChDown:
      // Channel and cursor up or down move one row; page keys and left or right move a page; the
      // first colour key goes to the table itself. Every such move restarts the preview.
      if (key == kKeyChUp || key == kKeyUp)
        tableCursorUp(list->table);
      else if (key == kKeyChDown || key == kKeyDown)
        tableCursorDown(list->table);
      else if (key == kKeyPageUp || key == kKeyLeft)
        tablePageUp(list->table);
      else if (key == kKeyPageDown || key == kKeyRight)
        tablePageDown(list->table);
      else
        listenerHandle(list->table, event);
      restartPreview(list);
      return 1;
    case kKeyOk:
      // The pending preview is cancelled and the cursor's channel tuned at once before closing.
      ticksStop(list);
      previewNow(list);
      closeList(list);
      return 1;
    case kKeyBack:
    case kKeyExit:
    case kKeyList:
    case kKeyMenu:
      ticksStop(list);
      // Tunes back only when a channel was on air at opening and it is no longer on air.
      if (list->original && list->original != onAir()) {
        g_tune(list->original);
        channelBarShowForPreview();
      }
      closeList(list);
      return 1;
    case kKeyTvRadio:
      return listenerHandle(list->mode, event);
    case kKeyFav:
      return listenerHandle(list->group, event);
    case kKeyColour2:
      // Toggles the search between number and name; name search takes up to 8 characters (the
      // number search set at opening takes 4).
      tableSetSearch(list->table, list->table->searchColumn == kChManNumber ? kChManName : kChManNumber, 8,
                     kSearchPrefix);
      return 1;
    case kKeyEpg:
      // Returning 0 lets the guide key pass on where the variant has no filter.
      if (!hasSatelliteFilter(productVariant())) return 0;
      satelliteSelectionOpen(kX, kY, list->satellite, satelliteChosen,
                             reinterpret_cast<void*>(uintptr_t(list->serial)));
      return 1;
    case kKeyVolUp:
    case kKeyVolDown:
      // One press moves the volume by one tvVolumeStep up or down.
      tvSetVolume(tvVolume() + (key == kKeyVolUp ? 1 : -1) * tvVolumeStep());
      return 1;
    default:
      // Digits go to the table for the number search and reschedule the preview.
      if (isDigitKey(key)) {
        listenerHandle(list->table, event);
        restartPreview(list);
        return 1;
      }
      return containerHandleEvent(self, event);
  }
}

}  // namespace

int ChannelList::classInit(Object* self, void* argument) {
  (void)argument;
  // The list is created with its size and the 54 it passes in AppWindowRecord.
  AppWindowRecord record{kWidth, kHeight, 54};
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* list = static_cast<ChannelList*>(self);
  list->handleEvent = listKeys;
  widgetSetBounds(list, kX, kY, kWidth, kHeight);
  // The switch names the list shown; its key is the TV/radio key.
  static const SwitchOptionRecord kModes[] = {{{0, 0, STR_MODE_TV, 0, 0}}, {{0, 0, STR_MODE_RADIO, 0, 1}}};
  SwitchButtonRecord modes{2, int32_t(kKeyTvRadio), 0, kModes, modeSwitched, list};
  list->mode = switchButtonNew(modes);
  // The group entries: all channels, then the eight favourite groups by their names.
  MenuEntry entries[9];
  list->groupNames[0] = resString(STR_ALL_CHANNELS);
  entries[0].value = 0;
  // The captions point into list->groupNames, which lives as long as the list.
  entries[0].caption = list->groupNames[0].c_str();
  for (int n = 1; n <= 8; ++n) {
    RecordRef<Favourite> f = favouriteGroup(n);
    if (f && !f->name.empty())
      list->groupNames[n].assign(f->name.begin(), f->name.end());
    else
      list->groupNames[n] = std::u16string(resString(STR_FAVOURITE_GROUP_N)) + u" " + char16_t(u'0' + n);
    // Group n's value is one bit: group 1 is 1, group 3 is 4, group 8 is 128.
    entries[n].value = 1 << (n - 1);
    entries[n].caption = list->groupNames[n].c_str();
  }
  ComboRecord groups;
  groups.width = kGroupWidth;
  groups.count = 9;
  groups.key = int32_t(kKeyFav);
  groups.titleId = STR_GROUP;
  groups.options = entries;
  groups.selected = groupChosen;
  groups.userData = list;
  list->group = comboNew(&groups);
  list->table = tableNew(3, kColumns, 1, kRowHeight);
  if (!list->mode || !list->group || !list->table) return 0;
  const Rect content = appContentRect(list);
  // The switch shows "TV" or "Radio"; the group names take the rest of the line.
  widgetResize(list->mode, kModeWidth, -1);
  list->mode->resize(kModeWidth, 32);
  containerAddChild(list, list->mode, content.x + 4, content.y);
  list->group->resize(kGroupWidth, -1);
  containerAddChild(list, list->group, content.x + 8 + kModeWidth, content.y);
  // The table starts 40 pixels under the switch and combo row, or lower when a title line is
  // added.
  int32_t top = content.y + 40;
  // Variants with a satellite filter name it in a title line.
  const int variant = productVariant();
  if (hasSatelliteFilter(variant)) {
    // Variants 1 and 5 say "all satellites"; 9, 10, 12, 15 and 16 use STR_ALL_SOURCES; the
    // remaining filter variants use STR_SOURCES_ALL.
    const int32_t id = variant == 1 || variant == 5 ? STR_ALL_SATELLITES
                       : (variant == 9 || variant == 10 || variant == 12 || variant == 15 || variant == 16)
                           ? STR_ALL_SOURCES
                           : STR_SOURCES_ALL;
    if (!(list->title = titleNew(id))) return 0;
    list->title->resize(344, -1);
    containerAddChild(list, list->title, content.x + (content.width - 344) / 2, top);
    top += titleHeight(list->title) + 4;
  }
  // Rows fill the height left above the help area, e.g. help 60 and top 100 give (480-60-8-100)/30
  // = 10 rows; at least one is kept.
  const int32_t rows = (kHeight - list->helpHeight - 8 - top) / kRowHeight;
  list->table->setRows(std::max(1, rows), kRowHeight);
  list->table->rowColour = rowColour;
  // The table is centred horizontally in the content area.
  containerAddChild(list, list->table, content.x + (content.width - widgetRect(list->table).width) / 2, top);
  containerSetFocusChild(list, list->table);
  return 1;
}

void ChannelList::classDestroy(Object* self) {
  auto* list = static_cast<ChannelList*>(self);
  ticksStop(list);
  widgetDestroy(list->table);
  widgetDestroy(list->mode);
  widgetDestroy(list->group);
  widgetDestroy(list->title);
  // The list owns the provider once channelListOpen hands it over, so it is deleted here.
  object_delete(list->provider);
}

std::string ChannelList::shownText() const { return "channel list: " + (table ? table->shownText() : std::string()); }

void channelListSetTune(ChannelListTune tune) { g_tune = tune ? tune : tuneDirect; }

ChannelList* channelListOpen() {
  RecordRef<Channel> current = tvCurrentChannel();
  // The list shown first follows the channel on air, or the TV mode when nothing is on air.
  const int32_t radio = current ? current->radio : tvMode();
  ChManProviderRecord record;
  record.radio = radio;
  ChManTableProvider* provider = chmanProviderNew(record);
  if (!provider) return nullptr;
  // A provider with no first entry yields no list. Until the list takes the provider, each failure
  // deletes it here.
  if (!provider->first()) return object_delete(provider), nullptr;
  ChannelList* list = object_create<ChannelList>();
  if (!list) return object_delete(provider), nullptr;
  list->provider = provider;
  list->original = current ? current->serial : 0;
  // The channel on air belongs to the other list: the switch starts there.
  switchSelect(list->mode, radio);
  tableSetProvider(list->table, provider);
  // Number search first, up to 4 characters.
  tableSetSearch(list->table, kChManNumber, 4, kSearchPrefix);
  tableSelectId(list->table, list->original);
  // If the desktop cannot show and focus the list, it is destroyed along with its provider and
  // null is returned.
  if (!desktopShowAndFocus(desktopGet(), list)) return widgetDestroy(list), nullptr;
  // The help is set after showing and, like the guide key, shows the satellite entry only on
  // variants with the filter.
  widgetSetHelp(list->table, hasSatelliteFilter(productVariant()) ? &kListHelp : &kListHelpNoFilter);
  return list;
}
