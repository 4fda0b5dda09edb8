/*
 * Paints a label as a background fill with its text on top, in the label's font, alignment and
 * colour. classInit takes these defaults from the theme.
 */
#include "gui/widgets/label.h"

#include "graphics/draw/gc.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "gui/widgets/shown_text.h"

int Label::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* label = static_cast<Label*>(self);
  label->font = themeFont(kFontNormal);
  label->textColour = themeColour(5, 0);
  label->background = themeColour(5, 1);
  return 1;
}

int Label::paint(GraphicsContext* gc) {
  // A hidden label draws nothing and returns 0.
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  gc_fillRect(gc, r.x, r.y, r.width, r.height, background);
  GcFontScope scope(gc, font);
  // The text is laid out within the whole rectangle, with no inset.
  drawText(gc, text, r, halign, valign, textColour);
  return 1;
}

std::string Label::shownText() const { return shownUtf8(text); }

Label* labelNew(const char16_t* text) {
  Label* label = object_create<Label>();
  labelSetText(label, text);
  return label;
}

void labelSetText(Label* label, const char16_t* text) {
  // A null text becomes the empty literal, so paint and shownText never see null.
  if (label) label->text = text ? text : u"";
}
// These setters only store the value and do not redraw; the change shows at the next paint.
void labelSetTextColour(Label* label, uint32_t colour) {
  if (label) label->textColour = colour;
}
void labelSetBackground(Label* label, uint32_t colour) {
  if (label) label->background = colour;
}
void labelSetFont(Label* label, Font* font) {
  if (label) label->font = font;
}
void labelSetAlignment(Label* label, int32_t halign, int32_t valign) {
  if (!label) return;
  label->halign = halign;
  label->valign = valign;
}
