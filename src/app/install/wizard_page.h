#pragma once
// How a settings window behaves as a page of the first-installation wizard: it closes on a key press
// and tells the wizard where to go (OK: next page, BACK: previous page, EXIT or MENU: end). The same
// windows opened elsewhere only close. Event task only.
#include <cstdint>

class Widget;

constexpr int32_t kWizardNext = 43, kWizardBack = 29, kWizardEnd = 14;

// Whether the window is the page the wizard shows now.
bool wizardIsPage(const Widget* window);
// What the wizard takes from a key pressed on a page (kWizardNext, kWizardBack, kWizardEnd), else 0.
int32_t wizardKindOfKey(intptr_t key);
// Posts the kind to the Desktop for the wizard (a page calls it after closing itself).
void wizardPost(int32_t kind);
