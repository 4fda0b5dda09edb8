#pragma once
// The look of input boxes: the text (or its mask) on the box's fill, and the blinking caret while
// focused. The caret and text change (code 19) redraws the box alone.
#include "gui/core/look.h"

class InputboxLook : public Look {
 public:
  ORB_CLASS(InputboxLook, 46, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

InputboxLook* inputboxLook();

constexpr int32_t kInputInset = 2;
