/*
 * Maps teletext keys to actions and carries them out. ttxKey only edits the TtxPage buffer and
 * returns a TtxAction. TTXOSDState::handleKey calls it on each key press. It then drives the
 * decoder, the volume or the teletext window, and writes the buffer's label to the window. The
 * buffer holds three ASCII digits; position counts those typed so far, and 0 means no entry is
 * under way.
 */
#include "app/viewing/ttx_state.h"

#include "app/osd/osd_manager.h"
#include "app/viewing/ttx_window.h"
#include "app/viewing/view_actions.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/keys.h"

void ttxReset(TtxPage& page) { page = TtxPage{}; }

// The digits '1', '2', '3' give 123.
int32_t ttxNumber(const TtxPage& p) {
  return (p.digits[0] - '0') * 100 + (p.digits[1] - '0') * 10 + (p.digits[2] - '0');
}

// The number must lie within 0..999 so each place stays a digit. Any typing under way is dropped.
void ttxSetNumber(TtxPage& p, int32_t number) {
  p.position = 0;
  p.digits[0] = char('0' + number / 100);
  p.digits[1] = char('0' + number / 10 % 10);
  p.digits[2] = char('0' + number % 10);
}

void ttxLabel(const TtxPage& p, char label[8]) {
  // With digits "12" typed and position 2, the label is "12-". The label needs four bytes
  // including the terminator.
  for (int i = 0; i < 3; ++i) label[i] = p.position == 0 || i < p.position ? p.digits[i] : '-';
  label[3] = 0;
}

namespace {

TtxAction request(int32_t page) { return {TtxAction::Request, page}; }

}  // namespace

TtxAction ttxKey(TtxPage& p, intptr_t key) {
  switch (key) {
    case kKeyExit:
    case kKeyText:
      return {TtxAction::Leave};
    case kKeyVolDown:
    case kKeyLeft:
      return {TtxAction::VolumeDown};
    case kKeyVolUp:
    case kKeyRight:
      return {TtxAction::VolumeUp};
    case kKeyMute:
      return {TtxAction::Mute};
    case kKeyChUp:
    case kKeyUp:
    case kKeyChDown:
    case kKeyDown: {
      // Stepping is ignored mid-entry so the digits typed are not lost.
      if (p.position != 0) return {TtxAction::Consumed};  // a number is being typed
      const int32_t now = ttxNumber(p);
      const bool up = key == kKeyChUp || key == kKeyUp;
      ttxSetNumber(
          p, up ? (now >= kTtxLastPage ? kTtxFirstPage : now + 1) : (now <= kTtxFirstPage ? kTtxLastPage : now - 1));
      return request(ttxNumber(p));
    }
    case kKeyColour1:
    case kKeyColour2:
    case kKeyColour3:
    case kKeyColour4:
      // The first colour key asks for kTtxLinkRed and each next key one less. This relies on the
      // colour key codes being consecutive.
      return request(kTtxLinkRed - int32_t(key - kKeyColour1));
    default:
      break;
  }
  if (!isDigitKey(key)) return {TtxAction::Pass};
  // A first digit of 0 or 9 is swallowed, which keeps typed pages within 100..899. Digit keys
  // carry their ASCII code, so the code is stored as is.
  if (p.position == 0 && (key == '0' || key == '9')) return {TtxAction::Consumed};
  p.digits[p.position] = char(key);
  // The third digit completes the number: typing 1, 2, 3 requests page 123.
  if (++p.position < 3) return {TtxAction::Consumed};
  p.position = 0;
  return request(ttxNumber(p));
}

int TTXOSDState::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  static_cast<TTXOSDState*>(self)->value = 1000;
  return 1;
}

int TTXOSDState::handleKey(OSDManager* m, const UiEvent* event) {
  // Anything but a key press is left unhandled.
  if (!event || event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  const TtxAction action = ttxKey(page, event->p[0]);
  RecordRef<Channel> c = tvCurrentChannel();
  char label[8];
  switch (action.kind) {
    case TtxAction::Pass:
      return 0;
    case TtxAction::Consumed:
      ttxLabel(page, label);
      ttxWindowSetLabel(label);
      return 1;
    case TtxAction::Leave:
      // The buffer is reset before leaving, so the next teletext opens on page 100.
      avControl()->avTeletextStop();
      ttxWindowClose();
      ttxReset(page);
      osdLeaveToViewing(m);
      if (tvMode() == 1 || tvCurrentIsMosaic()) osdShowChannelBar(m, 1, 0);
      return 1;
    case TtxAction::VolumeDown:
    case TtxAction::VolumeUp:
      // Volume keys do nothing while muted. Each press moves by tvVolumeStep.
      if (!tvMuted()) tvSetVolume(tvControl()->volume + (action.kind == TtxAction::VolumeUp ? 1 : -1) * tvVolumeStep());
      return 1;
    case TtxAction::Mute:
      tvMuteToggle();
      return 1;
    case TtxAction::Request:
      // Without a current channel nothing is started, but the label is still refreshed.
      if (c) avControl()->avTeletextStart(*c.get(), action.page);
      // A colour link or a refused request leaves the decoder at another page than the one typed.
      if (const int32_t asked = teletextRequested()) ttxSetNumber(page, asked);
      ttxLabel(page, label);
      ttxWindowSetLabel(label);
      return 1;
  }
  return 1;
}
