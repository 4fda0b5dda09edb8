#pragma once
// The help bar of a window: the rows of help of the focused control, drawn by HelpBarLook. Controls
// send their description with widgetSetHelp; the window passes it on to its help bar.
#include "gui/core/widget.h"
#include "gui/theme/look_sources.h"

class HelpBar : public Widget, public HelpSource {
 public:
  ORB_CLASS(HelpBar, 42, Widget)
  static int classInit(Object* self, void* argument);
  const HelpDescription* helpDescription() const override { return help; }
  // The texts of the rows, items joined by " ", rows by " | ".
  std::string shownText() const override;

  const HelpDescription* help = nullptr;  // not owned; null: none
};

// Takes help events (kind 6): a new description is stored and drawn; both consumed.
int helpBarHandleEvent(EventListener* self, const UiEvent* event);
HelpBar* helpBarNew();
void helpBarSet(HelpBar* bar, const HelpDescription* help);

// The help of an input box and of a spin control.
extern const HelpDescription kInputboxHelp;
extern const HelpDescription kSpinHelp;
