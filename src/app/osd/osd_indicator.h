#pragma once
// The state indicator: a 50x50 icon at the top right that tells a trick-play or recording step for
// two seconds (pause while frozen stays).
#include <cstdint>
#include <vector>

#include "gui/core/rect.h"
#include "gui/core/widget_container.h"

class ImageWidget;
class OSDManager;

constexpr int32_t kIndicatorSize = 50;
constexpr int32_t kIndicatorMs = 2000;
constexpr int32_t kIndicatorWrapMs = 400;
constexpr int32_t kIndicatorGap = 4;  // between the indicator and a window it goes beside

class OSDStateIndicator : public WidgetContainer {
 public:
  ORB_CLASS(OSDStateIndicator, 204, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // destroys its image

  ImageWidget* image = nullptr;
  int32_t code = 0;      // shown now; 0 none
  int32_t nextCode = 0;  // after a speed wrap: the code that follows
};

// The theme icon of an indicator code; -1 for none (0 and unknown codes).
int32_t indicatorIcon(int32_t code);
// The indicator's top-left corner for the channel-bar style: its place at the top right, moved right
// past the rectangles the channel bar and its windows can take (when a bar is registered).
void indicatorPosition(uint32_t channelBarStyle, int32_t* x, int32_t* y);
// The indicator's rectangle starting at `place`, moved right past each of `taken` it meets, within the
// screen.
Rect indicatorBeside(Rect place, const std::vector<Rect>& taken);

OSDStateIndicator* osdIndicatorNew(OSDManager* manager);
