#pragma once
// The text-fit hook of the drawing helpers (draw.h).
#include <cstdint>

#include "gui/core/rect.h"

class Widget;

// Text that does not fit, told to whoever watches (the scripted remote's text-fit report): a text
// that drawText shortened with "...", a wrapped text with lines left out, or a line whose core (its
// aligned width, from about the capital height down to the baseline) runs outside the widget being
// painted. `text` is the whole text
// asked for and `r` its rectangle on the screen; `widget` is the widget being painted (null outside
// a paint). The hook is set once at start-up (null: nobody watches; nothing is measured then). It is
// called while drawing, on the drawing thread, under the toolkit lock its caller holds: it only
// records, and never draws or calls into the toolkit.
enum class TextFit : uint8_t { Cut = 1, Outside = 2 };
struct TextFitEvent {
  TextFit fit;
  const char16_t* text;
  Rect rect;
  const Widget* widget;
};
using TextFitHook = void (*)(const TextFitEvent& event);
void drawSetTextFitHook(TextFitHook hook);
