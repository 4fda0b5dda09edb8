/*
 * Handles the linked-services key. With none on air the key is not taken, a single service is
 * tuned at once, and several open a list after pop-ups close. Tuning goes by the three ids, and
 * only to a channel held in the TV or radio list of its own kind.
 */
#include "app/viewing/view_linked.h"

#include "app/channelbar/link_dialog.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_state.h"
#include "app/viewing/view_actions.h"
#include "broadcast/tv/tv_control.h"
#include "store/channels/channel_db.h"

namespace {

bool listed(const Channel& c) {
  const int mode = c.radio ? 1 : 0;
  for (int p = 0, n = tvListSize(mode); p < n; ++p)
    if (RecordRef<Channel> at = tvListAt(mode, p); at && at->serial == c.serial) return true;
  return false;
}

}  // namespace

int viewTuneLinked(OSDManager* m, const LinkedService& link) {
  if (!m) return 0;
  RecordRef<Channel> c = channelByIds(link.originalNetworkId, link.transportStreamId, link.serviceId);
  if (c && listed(*c.get())) return osdTune(m, c.get()) ? 1 : 0;
  if (RecordRef<Channel> on = tvCurrentChannel()) osdTune(m, on.get());
  return 0;
}

int osdLinkedServiceKey(OSDManager* m) {
  LinkedService links[kLinkedServicesMax];
  const int n = linkedServicesOnAir(links, kLinkedServicesMax);
  if (n <= 0) return 0;
  // The tune's result is dropped, so the key counts as taken even when the linked channel cannot
  // go on air.
  if (n == 1) return viewTuneLinked(m, links[0]), 1;
  viewBeforeScreen(m);
  return linkListOpen(links, n) ? 1 : 0;
}
