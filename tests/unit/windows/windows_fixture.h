#pragma once
// The toolkit fixture with the theme and texts of this build's receiver root, key presses into the
// focus, and event-manager cycles of 100 ms run by the test.
#include <string>
#include <vector>

#include "gui/core/key_hook.h"
#include "unit/gui/gui_fixture.h"

class WindowsTest : public GuiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A press into the focused widget; what the dispatch gave.
  int press(intptr_t code);
  // `n` cycles of the event manager (ticks of 100 ms, posted events).
  void cycles(int n);
  // Every pixel of the OSD plane.
  std::vector<uint32_t> osd() const;
  // Destroyed at tear-down when still alive.
  template <class W>
  W* keep(W* w) {
    if (w) widgets.emplace_back(w->serial, w);
    return w;
  }
};
