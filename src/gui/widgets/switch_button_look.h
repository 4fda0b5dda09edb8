#pragma once
// The look of switch buttons: a SmallBorder box, the current option's caption (and the extra text in
// the small font), and the button's icon (or its key cap) at the right end.
#include "gui/core/look.h"

class SwitchButtonLook : public Look {
 public:
  ORB_CLASS(SwitchButtonLook, 70, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

SwitchButtonLook* switchButtonLook();
