#pragma once
// Widgets that hand their looks a help description or a caption, as the toolkit's help bar and
// buttons do.
#include "gui/core/widget.h"
#include "gui/theme/look_sources.h"

class TestHelpBar : public Widget, public HelpSource {
 public:
  ORB_CLASS(TestHelpBar, 265, Widget)
  const HelpDescription* help = nullptr;
  const HelpDescription* helpDescription() const override { return help; }
};

class TestButton : public Widget, public CaptionSource {
 public:
  ORB_CLASS(TestButton, 267, Widget)
  const char16_t* text = nullptr;
  const char16_t* caption() const override { return text; }
};

template <class W>
W* testWidget(Rect r) {
  W* w = object_create<W>();
  widgetSetBounds(w, r.x, r.y, r.width, r.height);
  return w;
}
