/*
 * Builds and opens the satellite filter choice as a dialog holding a scrollable menu.
 * satelliteChoices gathers id/name pairs in order: the all-filter first, then satellite-delivery
 * records for variants that receive satellites, then the variant's other delivery systems. It
 * returns menu entries whose captions point into a names vector. satelliteSelectionOpen moves
 * those names into the dialog so the captions live as long as it does, re-points them, and places
 * the menu with the cursor on the current value. Activating an entry reads its value and caption,
 * closes the dialog, then calls the stored callback.
 */
#include "app/channelbar/satellite_selection.h"

#include <algorithm>

#include "app/channelbar/chman_provider.h"
#include "gui/core/desktop.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/scrollable_menu.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/containers/list.h"

namespace {

// Dialog width and the most menu rows shown at once; further entries scroll.
constexpr int32_t kWidth = 300, kRows = 8;

// Variants whose choice lists the satellite records; allTextId also uses this to pick the "all"
// label.
bool receivesSatellites(int v) { return v == 1 || v == 5 || v == 9 || v == 10 || v == 12 || v == 15 || v == 16; }

// The other delivery systems of a variant.
std::vector<uint32_t> deliverySystems(int v) {
  switch (v) {
    case 9:
      return {kSatelliteTerrestrial};
    case 10:
      return {kSatelliteCable};
    case 11:
      return {kSatelliteTerrestrial, kSatelliteCable};
    case 12:
      return {kSatelliteIp};
    case 13:
    case 15:
      return {kSatelliteTerrestrial, kSatelliteIp};
    case 14:
    case 16:
      return {kSatelliteCable, kSatelliteIp};
    case 17:
      return {kSatelliteTerrestrial, kSatelliteCable, kSatelliteIp};
    default:
      return {};
  }
}

// Variants 1 and 5 say all satellites. Other satellite variants, and any variant outside 9..17,
// take STR_ALL_SOURCES. Only the non-satellite variants 11, 13, 14 and 17 take STR_SOURCES_ALL.
int32_t allTextId(int v) {
  if (v == 1 || v == 5) return STR_ALL_SATELLITES;
  return receivesSatellites(v) || v < 9 || v > 17 ? STR_ALL_SOURCES : STR_SOURCES_ALL;
}

// Copies the value's caption, the callback and its data before dialogClose, because the dialog and
// the names its captions point into go with the close. The callback then runs with no dialog left.
// A value with no matching entry gives an empty name.
void activated(ScrollableMenu* menu, int32_t, void* user) {
  auto* d = static_cast<SatelliteSelectionDialog*>(user);
  const int32_t value = smenuCursor(menu);
  const auto it = std::find_if(menu->entries.begin(), menu->entries.end(),
                               [value](const MenuEntry& e) { return e.value == value; });
  const std::u16string name = it != menu->entries.end() ? menuEntryCaption(*it) : u"";
  SatelliteChosen chosen = d->chosen;
  void* data = d->user;
  dialogClose(d, 1);
  if (chosen) chosen(value, name.c_str(), data);
}

}  // namespace

// The satellite list is walked in its own scope so the walk ends before the list is emptied and
// deleted. A delivery system without a record still gets an entry, with an empty name. Captions
// are set only after every name is in place, so each points at its final string.
std::vector<MenuEntry> satelliteChoices(int variant, std::vector<std::u16string>& names) {
  names.clear();
  std::vector<std::pair<int32_t, std::u16string>> items;
  items.emplace_back(kAllSatellitesFilter, resString(allTextId(variant)));
  if (receivesSatellites(variant))
    if (List* all = Records<Satellite>::list()) {
      {
        ListWalk walk(all);  // ends before the list goes
        for (ListValue v; walk.next(&v);)
          if (auto* s = listValueAs<Satellite>(v))
            if (deliveryOf(s->serial) == DeliverySystem::satellite)
              items.emplace_back(int32_t(s->serial), std::u16string(s->name.begin(), s->name.end()));
      }
      clearAndDestroy(all);
      object_delete(all);
    }
  // Entries for the other delivery systems use the system id itself as the filter value.
  for (uint32_t id : deliverySystems(variant)) {
    RecordRef<Satellite> s = satelliteById(id);
    items.emplace_back(int32_t(id), s ? std::u16string(s->name.begin(), s->name.end()) : std::u16string());
  }
  names.reserve(items.size());
  std::vector<MenuEntry> entries;
  for (auto& [id, name] : items) {
    names.push_back(name);
    entries.push_back(MenuEntry{id, 0, 0, nullptr, 0});
  }
  for (size_t i = 0; i < entries.size(); ++i) entries[i].caption = names[i].c_str();
  return entries;
}

int SatelliteSelectionDialog::classInit(Object* self, void* argument) {
  return object_initAsParent(self, argument, kClassId);
}

// The menu goes first, since its entry captions point into names, which is released after it.
void SatelliteSelectionDialog::classDestroy(Object* self) {
  auto* d = static_cast<SatelliteSelectionDialog*>(self);
  widgetDestroy(d->menu);
  std::vector<std::u16string>().swap(d->names);
}

// Entries are built against a local names vector and moved into the dialog only once it exists,
// then re-pointed at the dialog's strings. okCloses = 0 leaves OK to the menu's activation, which
// closes the dialog itself. The height is 120 plus 32 per visible row, so 8 or more entries give
// 376. A current value not in the list puts the cursor on the first entry, the all-filter.
SatelliteSelectionDialog* satelliteSelectionOpen(int32_t x, int32_t y, int32_t current, SatelliteChosen chosen,
                                                 void* user) {
  std::vector<std::u16string> names;
  std::vector<MenuEntry> entries = satelliteChoices(productVariant(), names);
  const int32_t rows = std::min<int32_t>(kRows, int32_t(entries.size()));
  DialogRecord record;
  record.titleId = STR_SATELLITE;
  record.width = kWidth;
  record.height = 120 + rows * 32;
  record.okCloses = 0;
  auto* d = object_create<SatelliteSelectionDialog>(&record);
  if (!d) return nullptr;
  d->names = std::move(names);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].caption = d->names[i].c_str();
  d->chosen = chosen;
  d->user = user;
  ScrollableMenuRecord m;
  m.count = int32_t(entries.size());
  m.width = kWidth - 32;
  m.entries = entries.data();
  m.activated = activated;
  m.userData = d;
  m.visibleRows = rows;
  const auto at =
      std::find_if(entries.begin(), entries.end(), [current](const MenuEntry& e) { return e.value == current; });
  m.cursor = at == entries.end() ? 0 : int32_t(at - entries.begin());
  if (!(d->menu = smenuNew(&m))) return widgetDestroy(d), nullptr;
  widgetMove(d, x, y);
  const Rect inner = dialogInnerRect(d);
  // Centres the menu horizontally at the top of the inner area, using the width the menu actually
  // took.
  containerAddChild(d, d->menu, inner.x + (inner.width - widgetRect(d->menu).width) / 2, inner.y);
  containerSetFocusChild(d, d->menu);
  // A failed show destroys the dialog, so the callback is never called.
  if (!desktopShowAndFocus(desktopGet(), d)) return widgetDestroy(d), nullptr;
  return d;
}
