/*
 * A favourites dialog that lists one of eight favourite groups in a two-column channel table fed
 * by a channel-manager provider. classInit picks the first group set in TV control's favourite
 * filter, builds the provider and the table, and sizes the dialog around the table. FAV moves to
 * the next group by filtering the same provider again and handing it back to the table. OK tunes
 * the highlighted channel on the main output and closes with 1; BACK, EXIT and MENU close with 0.
 */
#include "app/menus/favourites.h"

#include "app/channelbar/chman_provider.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/tables/table.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/windows/window_title.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int32_t kGroups = 8, kRows = 8, kRowHeight = 30;

const TableColumn kColumns[] = {{64, kAlignEnd, kAlignCentre, kCellNumber, kChManNumber},
                                {280, kAlignStart, kAlignCentre, kCellText, kChManName}};

// The title names the group shown.
void showTitle(Favourites* f) {
  // Groups count from 0 but are shown from 1, so group 2 is titled 3.
  f->titleText = std::u16string(resString(STR_FAVOURITES)) + u" " + char16_t(u'1' + f->group);
  titleSetText(f->title, f->titleText.c_str());
}

void showGroup(Favourites* f) {
  showTitle(f);
  RecordRef<Channel> current = tvCurrentChannel();
  // The filter follows the radio flag of the channel on air, or TV control's mode when no channel
  // is on air. This keeps the list to the current service type. 1u << group selects a single group
  // bit.
  chmanSetFilter(f->provider, current ? current->radio : tvMode(), 1u << f->group, kAllSatellitesFilter);
  tableSetProvider(f->table, f->provider);
  widgetRedraw(f);
}

int favouritesKeys(EventListener* self, const UiEvent* event) {
  auto* f = static_cast<Favourites*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    switch (event->p[0]) {
      case kKeyFav:
        f->group = favouritesNextGroup(f->group);
        showGroup(f);
        return 1;
      case kKeyPageUp:
        tablePageUp(f->table);
        return 1;
      case kKeyPageDown:
        tablePageDown(f->table);
        return 1;
      case kKeyOk: {
        // If the table is empty or the id names no channel, nothing is tuned, and the dialog still
        // closes with 1.
        if (RecordRef<Channel> c = channelById(tableCursorId(f->table)))
          tvSelectChannel(c.get(), kTvMain, c->radio ? 1 : 0, false);
        dialogClose(f, 1);
        return 1;
      }
      case kKeyBack:
      case kKeyExit:
      case kKeyMenu:
        dialogClose(f, 0);
        return 1;
      default:
        break;
    }
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

// Group 7 wraps to 0.
int32_t favouritesNextGroup(int32_t group) { return (group + 1) % kGroups; }

int Favourites::classInit(Object* self, void*) {
  auto* f = static_cast<Favourites*>(self);
  DialogRecord r;
  r.titleId = STR_FAVOURITES;
  r.width = 400;
  r.height = 360;
  r.helpHeight = 34;
  r.okCloses = 0;
  if (!object_initAsParent(f, &r, kClassId)) return 0;
  f->handleEvent = favouritesKeys;
  // If none of the first eight bits is set, the group stays 0.
  const uint32_t mask = tvFavouriteFilter();
  for (int32_t g = 0; g < kGroups; g++)
    if (mask & (1u << g)) {
      f->group = g;
      break;
    }
  ChManProviderRecord record;
  record.groups = 1u << f->group;
  if (!(f->provider = chmanProviderNew(record))) return 0;
  if (!(f->table = tableNew(2, kColumns, kRows, kRowHeight))) return 0;
  tableSetProvider(f->table, f->provider);
  showTitle(f);
  // The dialog is fitted to the table plus a 4-pixel margin on each side, and the table is then
  // placed at that margin.
  dialogFitContent(f, widgetRect(f->table).width + 8, widgetRect(f->table).height + 8);
  const Rect inner = dialogInnerRect(f);
  containerAddChild(f, f->table, inner.x + 4, inner.y + 4);
  containerSetFocusChild(f, f->table);
  return 1;
}

void Favourites::classDestroy(Object* self) {
  auto* f = static_cast<Favourites*>(self);
  widgetDestroy(f->table);
  // The provider is a separate object from the table widget and is deleted on its own after the
  // table.
  object_delete(f->provider);
  f->table = nullptr;
  f->provider = nullptr;
}

// This is empty when classInit failed before the table was made.
std::string Favourites::shownText() const { return table ? table->shownText() : std::string(); }
