#pragma once
// The title bar of a dialog (also used as a caption button): its text centred in its font between an
// optional left and right icon.
#include <cstdint>
#include <string>

#include "gui/core/widget.h"
#include "gui/theme/draw.h"

class WindowTitle : public Widget {
 public:
  ORB_CLASS(WindowTitle, 84, Widget)
  // The argument, when given, points to the title string id (int32_t).
  static int classInit(Object* self, void* argument);
  int paint(GraphicsContext* gc) override;
  void resize(int32_t width, int32_t height) override;  // a height of -1: font size + 16
  std::string shownText() const override;
  const char16_t* text() const;

  int32_t leftIcon = -1;
  int32_t rightIcon = -1;
  int32_t font = 1;  // NORMAL
  int32_t titleId = 0;
  bool band = true;          // false: a window without a title, whose title takes no room
  std::u16string titleText;  // shown instead of the id when not empty
  uint32_t focusColour = 0;
  int32_t halign = kAlignCentre;  // start or end: the text beside the icon cells there are
};

WindowTitle* titleNew(int32_t titleId);
int32_t titleHeight(const WindowTitle* title);  // font size + 16; 0 without a band
void titleSetId(WindowTitle* title, int32_t id);
void titleSetText(WindowTitle* title, const char16_t* text);
void titleSetIcons(WindowTitle* title, int32_t left, int32_t right);
void titleSetFont(WindowTitle* title, int32_t font);
void titleSetFocusColour(WindowTitle* title, uint32_t colour);
