#pragma once
// The first-installation wizard: a window with the title "First installation" under the pages it
// opens one at a time (settings pages, the preset channel list, the channel searches). A page tells
// the wizard where to go by posting to the Desktop: next page (43), previous page (29), end (14).
// Started by the on-screen manager (event 13) with a start argument: 0 at start-up with the
// installation flag set, 1 from the settings' first-installation item. At most one wizard exists.
// Event task only.
#include <cstdint>

#include "app/install/tutorial_steps.h"
#include "gui/windows/app_window.h"

class WindowTitle;

class InstallationTutorial : public ApplicationWindow {
 public:
  ORB_CLASS(InstallationTutorial, 85, ApplicationWindow)
  // The argument points to the start argument (intptr_t); none counts as 0. Replaces a wizard that
  // still exists, restores the default database when the start asks for it and posts "next page".
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // "step <n>"

  WindowTitle* title = nullptr;
  int32_t step = kStepNone;
  uint32_t page = 0;        // the serial of the page shown, 0 none
  intptr_t pressed = 0;     // a key whose press reached the wizard (its release may act)
  bool noDefaults = false;  // the default database was wanted but missing: said before the first page
};

// Whether the start restores the default database: always from the settings (argument 1); at
// start-up when Favourites, LNB, Satellite or Transport has no record file or no records in it.
bool tutorialWantsDefaults(intptr_t argument);
// Restores the default database (the old files kept aside); false, nothing changed, when the archive
// is missing or damaged. TV control, the texts, the output setting and the flash store follow.
bool tutorialRestoreDefaults();
// The context of the page order now (variant, language, inputs, channels, positioner).
TutorialContext tutorialContext();
// The wizard that runs, or null.
InstallationTutorial* tutorialRunning();
