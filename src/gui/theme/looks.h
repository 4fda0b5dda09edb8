#pragma once
// The looks of windows, pop-ups, the help bar and focus buttons. Each is a shared instance (see
// look_registry.h): helpBarLook() and the others build it on first use.
#include "gui/core/look.h"

// A help bar: the BigBorder box in the help fill, and the rows of its help description (a
// HelpSource) with icons (or key caps) and texts in the small font. Only a changed help description
// (code 13) repaints it.
class HelpBarLook : public Look {
 public:
  ORB_CLASS(HelpBarLook, 41, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

// An application window: the AppBorder box in the window fill. No partial drawing.
class AppWindowLook : public Look {
 public:
  ORB_CLASS(AppWindowLook, 29, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
};

// Pop-up windows and dialogs: the PopUpBorder box in the pop-up fill. No partial drawing.
class PopUpLook : public Look {
 public:
  ORB_CLASS(PopUpLook, 57, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
};

// A button: a rounded rectangle, a second one in the focus fill while the focus is within it, and its
// caption (a CaptionSource) centred in the small font. No partial drawing.
class FocusButtonLook : public Look {
 public:
  ORB_CLASS(FocusButtonLook, 219, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
};

HelpBarLook* helpBarLook();
AppWindowLook* appWindowLook();
PopUpLook* popUpLook();
FocusButtonLook* focusButtonLook();

// Geometry of the help bar, shared with whoever sizes one.
constexpr int32_t kHelpRowHeight = 20;
constexpr int32_t kHelpInsetX = 16;
// The rows a help bar of that height shows of a description of `rows` rows.
int32_t helpBarRowsShown(int32_t height, int32_t rows);
