#pragma once
// The look of spin controls: the field's text centred on a plain fill, highlighted while the focus is
// within the control. One instance draws with the normal font, one with the small font.
#include "gui/core/look.h"

class SpinControlLook : public Look {
 public:
  ORB_CLASS(SpinControlLook, 67, Look)
  // The argument points to the theme font index (int32_t).
  static int classInit(Object* self, void* argument);
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;

  int32_t font = 1;
};

// Font selector 2: the small-font instance; anything else the normal-font one.
SpinControlLook* spinControlLook(int32_t font);
