#pragma once
// The DVB subtitle screen: the page the subtitle service shows, drawn over the picture. Each region's
// bitmap goes through its palette to the screen's colours (partly transparent colours show when at
// least half opaque, the OSD plane having no blending with the picture) and is scaled from the
// broadcaster's display to the 720 x 576 screen. It follows the service every tick and redraws only
// when the page changed. It takes no keys. When the subtitles are stopped beneath it, it goes and the
// subtitle state ends; when the manager leaves the subtitle state, it stops them. Event task, under
// the toolkit lock.
#include <cstdint>
#include <string>

#include "broadcast/subtitles/sub_display.h"
#include "gui/core/widget_container.h"

constexpr int32_t kSubTickMs = 250;

class SubtitleWindow : public WidgetContainer {
 public:
  ORB_CLASS(SubtitleWindow, 240, WidgetContainer)  // an id the fixed table leaves free
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "subtitles 2 regions"

  SubDisplaySet shown;  // the page as the service gave it
  uint32_t serial = 0;  // the service's serial of that page
};

// Opens the screen (once); false when it cannot be made.
bool subWindowOpen();
// Closes it; nothing when it is not open.
void subWindowClose();
// The open screen, or null.
SubtitleWindow* subWindow();
