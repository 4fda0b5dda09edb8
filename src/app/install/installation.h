#pragma once
// The installation menu (the receiver's first screen at power-on): a title and a menu whose items
// the product variant chooses. An item runs its action: it opens a screen of the installation, builds
// the resource image or leaves the program. Variants with several delivery systems have two levels:
// a first level of delivery kinds, each of which opens that kind's items in its place.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/app_window.h"

class Menu;
class WindowTitle;

// What an item does. The first level of a two-level menu uses the negated delivery kind: the item
// opens the items of that kind.
enum InstallAction : int32_t {
  kInstallConnection = 0,
  kInstallAntenna = 1,
  kInstallAntennaPower = 2,
  kInstallSearch = 3,  // the search of the variant's delivery kind
  kInstallSatellites = 4,
  kInstallTransSatellite = 5,
  kInstallTransTerrestrial = 6,
  kInstallBackup = 8,
  kInstallNetwork = 9,
  kInstallStreaming = 10,
  kInstallTransIp = 11,
  kInstallTransCable = 12,
  kInstallSearchSatellite = 13,
  kInstallSearchTerrestrial = 14,
  kInstallSearchCable = 15,
  kInstallSearchIp = 16,
  kInstallBuildImage = 17,
  kInstallLeave = 18,
  kInstallActionCount = 19,
  kInstallKindSatellite = -1,
  kInstallKindCable = -2,
  kInstallKindTerrestrial = -4,
  kInstallKindIp = -8,
};

// Delivery kinds: bit values.
enum DeliveryKind : int32_t { kKindSatellite = 1, kKindCable = 2, kKindTerrestrial = 4, kKindIp = 8 };

struct InstallItem {
  int32_t textId;
  int32_t action;
  bool hidden = false;  // a delivery kind the variant lacks (first level of a two-level menu)
};

// The items of a variant's menu: with kind 0 the only level, or the first level of a two-level
// menu; with a delivery kind the items that kind opens. Empty when the variant has no installation
// window (or no such kind).
std::vector<InstallItem> installationItems(int variant, int32_t kind = 0);
// Whether the variant's menu has a first level of delivery kinds.
bool installationTwoLevels(int variant);
// The delivery kind of a search action (3: the variant's; 0 when the variant has none), 0 for others.
int32_t installationSearchKind(int32_t action, int variant);
// The title of a level: the menu's, or the delivery kind's installation.
int32_t installationTitle(int32_t kind);

// Opens what an action opens; true when a screen was opened. Registered at start-up (before the
// event task runs) by the family that builds the screen; an action without one opens nothing.
using InstallOpener = bool (*)(int32_t action);
void installationSetOpener(int32_t action, InstallOpener opener);

class Installation : public ApplicationWindow {
 public:
  ORB_CLASS(Installation, 120, ApplicationWindow)
  // Builds the window hidden on the Desktop; fails for a variant without one.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // the captions of the items shown, " | " between

  WindowTitle* title = nullptr;
  Menu* menu = nullptr;
  int32_t kind = 0;  // the delivery kind whose items are shown (two-level menus), else 0
  std::vector<InstallItem> items;
};

// Runs an item's action (the menu's OK).
void installationRun(Installation* window, int32_t action);
// Shows the items of a level in place of the current ones.
void installationShowLevel(Installation* window, int32_t kind);
