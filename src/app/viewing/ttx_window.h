#pragma once
// The teletext screen: the page asked for, laid out at level 1 and drawn cell by cell over the whole
// screen (40 x 25 cells of 16 x 22 pixels, centred). It follows the teletext service every tick:
// while the page is searched the header row shows its number and the rolling header, then the page.
// For teletext subtitles it shows only the boxed text of the subtitle page, over the picture.
// It takes no keys (the teletext state has them). When teletext is stopped beneath it, it goes and the
// teletext (or teletext subtitle) state ends. Event task, under the toolkit lock.
#include <cstdint>
#include <string>

#include "broadcast/teletext/ttx_layout.h"
#include "broadcast/teletext/ttx_service.h"
#include "gui/core/widget_container.h"

constexpr int32_t kTtxCellWidth = 16, kTtxCellHeight = 22;
constexpr int32_t kTtxTickMs = 250;

class TeletextWindow : public WidgetContainer {
 public:
  ORB_CLASS(TeletextWindow, 239, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "100 shown", "12- searching", "subtitles 888 shown"

  TtxView view;            // what the service gave at the last tick
  TtxPageData shown;       // the page as drawn, header composed
  char label[8] = {};      // the address places: the page number or the digits typed
  bool flashOn = true;     // the flash phase
  bool subtitles = false;  // the subtitle page over the picture
};

// Opens the screen (once) for pages or subtitles; false when it cannot be made.
bool ttxWindowOpen(bool subtitles = false);
// Closes it; nothing when it is not open.
void ttxWindowClose();
// The open screen, or null.
TeletextWindow* ttxWindow();
// What the address places show: the page, or the digits typed so far with "-" for the rest.
void ttxWindowSetLabel(const char* label);
