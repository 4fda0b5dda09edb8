/*
 * Shows a one-row yes/no page and, on yes, swaps the channel store for the preset archive's
 * channels while a wait prompt is up, then adds back the channels that were stored before.
 * preloadChannelsLoad copies every channel first and closes the channel records so the repository
 * can restore its channel member. It then reopens them and appends each old copy whose transport
 * and service pair the preset list lacks. Key events reach accept through editFormHandleEvent.
 * accept returns true whether or not anything loaded; a failed load only raises a notice.
 */
#include "app/install/preload_channels.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/install/edit_form.h"
#include "app/install/manager_window.h"
#include "app/install/record_lists.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/message_prompt.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"
#include "store/records/repository.h"

namespace {

// editFormOption returns these values, so accept tests for 1 (yes) rather than for a row index.
const InputOption kAnswers[] = {{nullptr, STR_YES, 1}, {nullptr, STR_NO, 0}};

bool accept(Dialog* d) {
  // Any answer but yes leaves the channels alone and still returns true.
  if (editFormOption(static_cast<PreloadChannels*>(d)->form, 0) != 1) return true;
  PromptRecord r;
  r.text = resString(STR_PLEASE_WAIT);
  // The wait prompt is optional: if it cannot be made, the load still runs without it.
  MessagePrompt* wait = promptCreate(&r, 2);
  if (wait) widgetShow(wait);
  const int loaded = preloadChannelsLoad(kPreloadArchive);
  if (wait) widgetDestroy(wait);
  // A zero result covers a missing or damaged archive, and the channels are then as they were.
  if (!loaded) managerNotice(STR_WIZ_PRELOAD_MISSING);
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

int preloadChannelsLoad(const char* archivePath) {
  // The channels there now, in number order (TV first), kept aside as copies.
  std::vector<Channel*> before;
  // consumeRecords destroys the list and its References, and the channel store is replaced below,
  // so only independent copies can carry the old channels across the restore.
  consumeRecords<Channel>(Records<Channel>::list(), [&](Channel* c) {
    if (auto* copy = object_as<Channel>(kindCopyRecord(kindOf<Channel>(), c))) before.push_back(copy);
  });
  // Ordering on the pair (radio, number) puts TV (radio false) first, then ascending numbers, so
  // the old channels are added back in that order; stable_sort keeps the list order among equal
  // pairs.
  std::stable_sort(before.begin(), before.end(), [](const Channel* a, const Channel* b) {
    return std::pair(a->radio, a->number) < std::pair(b->radio, b->number);
  });
  // The records are reopened even when the restore fails, so the channel store is open again
  // either way.
  Records<Channel>::close();
  const int restored = repositoryRestore(archivePath, kindOf<Channel>().name);
  Records<Channel>::open();
  if (restored) {
    // An old channel whose transport id and service id match a preset channel is taken as already
    // present and not added.
    std::set<std::pair<uint32_t, uint16_t>> preset;
    consumeRecords<Channel>(Records<Channel>::list(),
                            [&](Channel* c) { preset.emplace(c->transportId, c->serviceId); });
    for (Channel*& c : before)
      if (!preset.count({c->transportId, c->serviceId}) && channelAddNew(c, -1)) c = nullptr;
    channelSave(0);
    tvRefreshLists();
  }
  // Deletes every copy that was not handed to the store, including all of them when the restore
  // failed.
  for (Channel* c : before) object_delete(c);
  return restored;
}

int PreloadChannels::classInit(Object* self, void*) {
  DialogRecord dialog;
  dialog.titleId = STR_WIZ_PRELOAD;
  dialog.width = kEditDialogWidth;
  dialog.height = 160;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<PreloadChannels*>(self);
  // Two options, starting on yes (index 0).
  const InputOptionData answers{2, 0, kAnswers};
  const InputRowRecord rows[] = {{kLabelText, STR_WIZ_PRELOAD_LOAD, nullptr, kRowOptions, &answers}};
  d->form = editFormInit(d, rows, 1, handleKeys);
  return d->form != nullptr;
}

void PreloadChannels::classDestroy(Object* self) {
  auto* d = static_cast<PreloadChannels*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}
