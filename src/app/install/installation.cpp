/*
 * installationItems decides which menu entries a product variant offers at each level.
 * installationShowLevel turns them into a Menu that replaces the window's previous one. Choosing
 * an entry calls installationRun, which either descends to a kind's submenu for a negative action
 * or calls the opener registered for the action. Two-level variants first show a kind chooser with
 * the kinds they lack hidden; the others show one flat list. BACK or EXIT closes the whole window
 * rather than going up a level.
 */
#include "app/install/installation.h"

#include <array>

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/menu.h"
#include "gui/windows/window_title.h"
#include "store/config/config.h"

namespace {

// Every menu gets this width, and installationShowLevel centres it horizontally in the window.
constexpr int32_t kMenuWidth = 480;

// Written at start-up, read on the event task.
std::array<InstallOpener, kInstallActionCount> g_openers{};

using Items = std::vector<InstallItem>;

// Per-kind submenus of the two-level variants; kSatelliteItems is also the whole menu of variant
// 1.
const Items kSatelliteItems = {{STR_SATELLITE_LIST, kInstallSatellites},
                               {STR_TRANSPONDER_LIST, kInstallTransSatellite}};
const Items kTerrestrialItems = {{STR_ANTENNA_POWER, kInstallAntennaPower},
                                 {STR_CHANNEL_SEARCH, kInstallSearchTerrestrial},
                                 {STR_MULTIPLEX_LIST, kInstallTransTerrestrial}};
const Items kCableItems = {{STR_CHANNEL_SEARCH, kInstallSearchCable}, {STR_MULTIPLEX_LIST, kInstallTransCable}};
const Items kIpItems = {{STR_CHANNEL_SEARCH, kInstallSearchIp},
                        {STR_NETWORK_SETTINGS, kInstallNetwork},
                        {STR_STREAMING_SETTINGS, kInstallStreaming},
                        {STR_IP_STREAM_LIST, kInstallTransIp}};

// The delivery kinds a two-level variant lacks.
int32_t missingKinds(int variant) {
  // The result is a mask of kind bits, so a variant can lack several kinds at once; variant 15
  // lacks only cable.
  switch (variant) {
    case 9:
      return kKindCable | kKindIp;
    case 12:
      return kKindTerrestrial | kKindCable;
    case 13:
      return kKindSatellite | kKindCable;
    case 14:
      return kKindSatellite | kKindTerrestrial;
    case 15:
      return kKindCable;
    default:
      return 0;
  }
}

int handleKeys(EventListener* self, const UiEvent* event) {
  // BACK and EXIT close the whole window even from a kind's submenu. The destroy request is
  // posted, so the window goes away after this handler returns.
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && (event->p[0] == kKeyBack || isExitKey(event->p[0]))) {
    EventPayload payload;
    payload.word[0] = reinterpret_cast<intptr_t>(self);
    eventPost(nullptr, kEventDestroyWindow, &payload);
    return 1;
  }
  return containerHandleEvent(self, event);
}

void activated(Menu* menu, int32_t, void* userData) {
  // The menu's cursor value is passed on as the action number.
  installationRun(static_cast<Installation*>(userData), menuCursor(menu));
}

}  // namespace

// Variants 9 and 12 to 15 start with a kind chooser; every other variant has a single-level menu.
bool installationTwoLevels(int variant) { return variant == 9 || (variant >= 12 && variant <= 15); }

std::vector<InstallItem> installationItems(int variant, int32_t kind) {
  if (installationTwoLevels(variant)) {
    const int32_t missing = missingKinds(variant);
    switch (kind) {
      case 0:
        // All four kinds are always listed, with those the variant lacks flagged hidden; backup is
        // never hidden.
        return {{STR_INSTALL_SATELLITE, kInstallKindSatellite, (missing & kKindSatellite) != 0},
                {STR_INSTALL_TERRESTRIAL, kInstallKindTerrestrial, (missing & kKindTerrestrial) != 0},
                {STR_INSTALL_CABLE, kInstallKindCable, (missing & kKindCable) != 0},
                {STR_INSTALL_IP, kInstallKindIp, (missing & kKindIp) != 0},
                {STR_INSTALLATION_BACKUP, kInstallBackup}};
      case kKindSatellite:
        // A lacking kind's submenu is empty, which installationShowLevel treats as nothing to
        // show.
        return (missing & kind) ? Items{} : kSatelliteItems;
      case kKindTerrestrial:
        return (missing & kind) ? Items{} : kTerrestrialItems;
      case kKindCable:
        return (missing & kind) ? Items{} : kCableItems;
      case kKindIp:
        return (missing & kind) ? Items{} : kIpItems;
      default:
        return {};
    }
  }
  // Single-level variants have no submenus, so any non-zero kind yields nothing.
  if (kind != 0) return {};
  switch (variant) {
    case 1:
      return kSatelliteItems;
    case 5:
      // Variant 5 adds saving the resource image and leaving the program to the two satellite
      // lists.
      return {{STR_SATELLITE_LIST, kInstallSatellites},
              {STR_TRANSPONDER_LIST, kInstallTransSatellite},
              {STR_SAVE, kInstallBuildImage},
              {STR_CLOSE, kInstallLeave}};
    case 2:
    case 6:
      return {{STR_ANTENNA_POWER, kInstallAntennaPower},
              {STR_CHANNEL_SEARCH, kInstallSearchTerrestrial},
              {STR_MULTIPLEX_LIST, kInstallTransTerrestrial},
              {STR_INSTALLATION_BACKUP, kInstallBackup}};
    case 3:
    case 7:
      return {{STR_CHANNEL_SEARCH, kInstallSearchCable},
              {STR_MULTIPLEX_LIST, kInstallTransCable},
              {STR_INSTALLATION_BACKUP, kInstallBackup}};
    case 4:
    case 8:
      return {{STR_CHANNEL_SEARCH, kInstallSearchIp},
              {STR_NETWORK_SETTINGS, kInstallNetwork},
              {STR_IP_STREAM_LIST, kInstallTransIp},
              {STR_INSTALLATION_BACKUP, kInstallBackup}};
    default:
      // Unknown variants get no items, and classInit then refuses to build the window.
      return {};
  }
}

int32_t installationSearchKind(int32_t action, int variant) {
  switch (action) {
    case kInstallSearchSatellite:
      return kKindSatellite;
    case kInstallSearchTerrestrial:
      return kKindTerrestrial;
    case kInstallSearchCable:
      return kKindCable;
    case kInstallSearchIp:
      return kKindIp;
    case kInstallSearch:
      // Plain search resolves by variant: 1 and 5 to satellite, 2 and 6 to terrestrial, 3 and 7 to
      // cable, 4 and 8 to IP. The two-level variants get 0.
      switch (variant) {
        case 1:
        case 5:
          return kKindSatellite;
        case 2:
        case 6:
          return kKindTerrestrial;
        case 3:
        case 7:
          return kKindCable;
        case 4:
        case 8:
          return kKindIp;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

int32_t installationTitle(int32_t kind) {
  switch (kind) {
    case kKindSatellite:
      return STR_SATELLITE_INSTALLATION;
    case kKindTerrestrial:
      return STR_TERRESTRIAL_INSTALLATION;
    case kKindCable:
      return STR_CABLE_INSTALLATION;
    case kKindIp:
      return STR_IP_INSTALLATION;
    default:
      // Level 0 and unknown kinds keep the general title.
      return STR_RESOURCE_SETTING;
  }
}

void installationSetOpener(int32_t action, InstallOpener opener) {
  // Out-of-range actions are ignored, and a later call for the same action replaces the earlier
  // opener.
  if (action >= 0 && action < kInstallActionCount) g_openers[size_t(action)] = opener;
}

int Installation::classInit(Object* self, void* argument) {
  // Checked before the parent init, so a variant with no top-level items never builds the window.
  if (installationItems(productVariant()).empty()) return 0;
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<Installation*>(self);
  w->handleEvent = handleKeys;
  if (!(w->title = titleNew(STR_RESOURCE_SETTING))) return 0;
  const Rect content = appContentRect(w);
  widgetResize(w->title, content.width, -1);
  containerAddChild(w, w->title, content.x, content.y);
  // Builds the top-level menu; if that fails, w->menu stays null and classInit returns 0.
  installationShowLevel(w, 0);
  return w->menu != nullptr;
}

void Installation::classDestroy(Object* self) {
  auto* w = static_cast<Installation*>(self);
  widgetDestroy(w->menu);
  widgetDestroy(w->title);
  w->menu = nullptr;
  w->title = nullptr;
}

std::string Installation::shownText() const {
  std::string text;
  if (!menu) return text;
  // Entries whose menuNumberOf is negative are skipped, and the rest are joined with " | ", so two
  // counted entries give "A | B".
  for (int32_t i = 0; i < int32_t(menu->entries.size()); i++)
    if (menuNumberOf(menu, i) >= 0) text += (text.empty() ? "" : " | ") + menuEntryText(menu->entries, i);
  return text;
}

void installationShowLevel(Installation* w, int32_t kind) {
  if (!w) return;
  Items items = installationItems(productVariant(), kind);
  // An empty level returns early, leaving the current menu, kind and items untouched, as a failed
  // menuNew does below.
  if (items.empty()) return;
  std::vector<MenuEntry> entries;
  for (const InstallItem& item : items) entries.push_back({item.action, 0, item.textId, nullptr, 0});
  MenuRecord r;
  r.count = int32_t(entries.size());
  r.width = kMenuWidth;
  r.entries = entries.data();
  r.activated = activated;
  r.userData = w;
  Menu* menu = menuNew(&r);
  if (!menu) return;
  int32_t shown = 0;
  // Hidden items stay in the menu as entries, but only shown ones count toward its height.
  for (size_t i = 0; i < items.size(); i++)
    if (items[i].hidden)
      menuSetHidden(menu, int32_t(i));
    else
      shown++;
  // If the cursor starts on an unavailable entry, such as a hidden first kind, it moves forward to
  // the next available one.
  if (!menuAvailable(menu, menu->cursor)) menu->cursor = menuNextAvailable(menu, menu->cursor, 1);
  // Centred in the room under the title: a hidden item moves the menu down by half an entry.
  const Rect content = appContentRect(w);
  const int32_t top = content.y + titleHeight(w->title);
  const int32_t room = content.height - titleHeight(w->title);
  // Three shown entries of height 40 give 120; with a room of 400, the menu starts (400 - 120) / 2
  // = 140 below the title.
  const int32_t height = shown * menu->entryHeight;
  widgetResize(menu, kMenuWidth, height);
  // Read before the swap, so the redraw and refocus below only happen for a window that is already
  // shown.
  const bool visible = widgetIsShown(w);
  // The old menu is removed and destroyed only once the new one exists, so a failed build keeps
  // the old level usable.
  if (w->menu) {
    containerRemoveChild(w, w->menu);
    widgetDestroy(w->menu);
  }
  w->menu = menu;
  w->kind = kind;
  // items is kept in step with the entries of the menu just installed.
  w->items = std::move(items);
  containerAddChild(w, menu, (widgetRect(w).width - kMenuWidth) / 2, top + (room - height) / 2);
  containerSetFocusChild(w, menu);
  titleSetId(w->title, installationTitle(kind));
  if (visible) {
    widgetRedraw(w);
    desktopSetFocus(desktopGet(), menu);
  }
}

void installationRun(Installation* w, int32_t action) {
  if (!w) return;
  // Negative actions select a level: action -k shows kind k's submenu.
  if (action < 0) {
    installationShowLevel(w, -action);
    return;
  }
  // An action with no registered opener does nothing, and the opener's return value is not used
  // here.
  if (action < kInstallActionCount)
    if (InstallOpener open = g_openers[size_t(action)]) open(action);
}
