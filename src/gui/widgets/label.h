#pragma once
// A line of text on a filled background. The text is not copied: it must outlive the label (resource
// strings do).
#include <cstdint>

#include "gui/core/widget.h"

struct Font;

class Label : public Widget {
 public:
  ORB_CLASS(Label, 48, Widget)
  static int classInit(Object* self, void* argument);
  int paint(GraphicsContext* gc) override;  // the background, then the text
  std::string shownText() const override;

  const char16_t* text = u"";
  int32_t valign = 0;  // top
  int32_t halign = 0;  // left
  Font* font = nullptr;
  uint32_t textColour = 0;
  uint32_t background = 0;
};

// A label with the given text (null: empty), at 0, 0 with no size.
Label* labelNew(const char16_t* text = nullptr);
void labelSetText(Label* label, const char16_t* text);
void labelSetTextColour(Label* label, uint32_t colour);
void labelSetBackground(Label* label, uint32_t colour);
void labelSetFont(Label* label, Font* font);
void labelSetAlignment(Label* label, int32_t halign, int32_t valign);
