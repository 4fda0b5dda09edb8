// The PIN for a channel that the parental check holds back. TV control decides and tells the hook
// (from its tuner task or its refresh thread); the hook only posts, and the manager asks the PIN on
// the event task. A right PIN is TV control's grant: the picture comes back. A wrong one keeps the
// channel held and asks again; leaving the dialog keeps it held (OK while watching asks again) until
// another channel goes on air. While any PIN dialog asks, the channel keys still change channel in
// the viewing states.
#include "app/osd/osd_manager.h"
#include "app/osd/osd_state.h"
#include "broadcast/tv/tv_control.h"
#include "devices/decoder/video_still.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/windows/pin_dialog.h"
#include "store/channels/records.h"

namespace {

void holdHook(uint32_t channelId, bool held) {
  EventPayload p;
  p.word[0] = static_cast<intptr_t>(channelId);
  p.word[1] = held ? 1 : 0;
  eventPost(nullptr, kAppParentalHold, &p);
}

// While the PIN dialog asks, the channel keys still change channel in the viewing states.
int channelKeys(const UiEvent* event) {
  const intptr_t key = event->p[0];
  if (key != kKeyChUp && key != kKeyChDown && key != kKeyUp && key != kKeyDown) return 0;
  OSDManager* m = osdManagerPeek();
  if (!m || !m->current ||
      (m->stateId != OSD_STATE_TV && m->stateId != OSD_STATE_SOURCE && m->stateId != OSD_STATE_DVR))
    return 0;
  if (event->p[1] == kKeyPressed) m->current->handleKey(m, event);
  return 1;
}

int granted(void*, int32_t accepted, void* argument) {
  const auto channelId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
  // Granted for the channel asked about only: the channel may have changed meanwhile.
  if (accepted && channelId != 0 && tvParentalHeldChannel() == channelId) tvParentalGrant();
  return 1;
}

void askPin(uint32_t channelId) {
  PinRequest request;
  request.callback = granted;
  request.argument = reinterpret_cast<void*>(static_cast<uintptr_t>(channelId));
  request.retry = 1;
  pinDialogOpen(&request);
}

}  // namespace

void osdRegisterParentalHook(bool on) {
  pinSetPassThrough(on ? channelKeys : nullptr);
  TvHooks hooks = tvHooks();
  if (on)
    hooks.parentalHold = holdHook;
  else if (hooks.parentalHold == holdHook)
    hooks.parentalHold = nullptr;
  tvSetHooks(hooks);
}

void osdHandleParentalHold(OSDManager* m, uint32_t channelId, bool held) {
  if (!m) return;
  if (!held) {
    // The hold ended (granted, another programme, another channel): its question goes too.
    if (pinDialogCallback() == granted) pinDialogClose();
    return;
  }
  // A hold reported late, for a channel no longer held, asks nothing.
  if (!osdReceiverOn() || tvParentalHeldChannel() != channelId) return;
  // The decoders stopped; the last picture of the channel before goes too.
  video_clearStill();
  askPin(channelId);
}

int osdParentalKey(OSDManager* m, const UiEvent* event) {
  if (!m || event->kind != kEventKey || event->p[1] != kKeyPressed || event->p[0] != kKeyOk) return 0;
  if (m->stateId != OSD_STATE_TV || pinDialogCallback()) return 0;
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c || tvParentalHeldChannel() != c->serial) return 0;
  askPin(c->serial);
  return 1;
}
