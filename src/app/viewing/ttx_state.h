#pragma once
// The teletext state: the keys while teletext shows. Page numbers are typed as three digits (the
// first 1..8), stepped with the channel keys (wrapping between 100 and 899), and the colour keys
// follow the page's colour links.
#include <cstdint>

#include "app/osd/osd_state.h"
#include "broadcast/teletext/ttx_service.h"

constexpr int32_t kTtxFirstPage = 100, kTtxLastPage = 899;

// The page-entry buffer: the digit position and the three characters of the page.
struct TtxPage {
  int32_t position = 0;
  char digits[3] = {'1', '0', '0'};
};
void ttxReset(TtxPage& page);
int32_t ttxNumber(const TtxPage& page);
// The buffer at a page number (no digit pending).
void ttxSetNumber(TtxPage& page, int32_t number);
// What the screen's address places show: the page, or while digits are typed those typed so far with
// "-" for the rest ("12-").
void ttxLabel(const TtxPage& page, char label[8]);

// What a key means in teletext.
struct TtxAction {
  enum Kind { Pass, Consumed, Leave, VolumeDown, VolumeUp, Mute, Request } kind = Pass;
  int32_t page = 0;  // Request: the page to ask for
};
// The key's meaning; steps and digits change the buffer.
TtxAction ttxKey(TtxPage& page, intptr_t key);

class TTXOSDState : public OSDState {
 public:
  ORB_CLASS(TTXOSDState, 200, OSDState)
  static int classInit(Object* self, void* argument);
  int handleKey(OSDManager* manager, const UiEvent* event) override;
  TtxPage page;
};
