#pragma once
// Widget tests: a headless screen, the theme and texts of this build's receiver root, the Desktop,
// and an event manager whose cycles the test runs itself. Widgets made through `own` are destroyed
// after the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/core/desktop.h"
#include "gui/core/ui_event.h"

class WidgetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  template <class W>
  W* own(W* w) {
    if (w) owned_.emplace_back(w->serial, w);
    return w;
  }
  // A plain window (container) attached to the Desktop and shown.
  WidgetContainer* window(Rect r);
  // A key press (or release) handed to the widget's own handler, at `time` ms.
  static int press(Widget* w, intptr_t code, int64_t time = 0, intptr_t state = kKeyPressed);
  // A key as the receiver delivers it: to the focused widget through its window.
  static int key(intptr_t code);
  static int focus(Widget* w);

  Desktop* desktop = nullptr;

 private:
  std::vector<std::pair<uint32_t, Widget*>> owned_;
};
