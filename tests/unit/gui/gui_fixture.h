#pragma once
// Toolkit tests: a headless screen, the Desktop, an event manager whose cycles the test runs itself,
// and a journal that widgets write their events into.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/key_hook.h"
#include "gui/core/live_objects.h"
#include "support/gui_plain_look.h"

struct Journal {
  std::vector<std::string> lines;                                   // "name kind p1"
  std::map<uint32_t, std::string> names;                            // by serial
  std::map<uint32_t, std::vector<int>> takes;                       // kinds each widget consumes
  std::map<uint32_t, std::function<void(const UiEvent*)>> actions;  // run on each event
};
Journal& journal();

// Logs the event, runs the widget's action, and consumes the kinds it was told to; a container
// that does not consume passes the event to its observers.
int journalHandler(EventListener* self, const UiEvent* event);

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A window (container) attached to the Desktop, hidden, at x, y (0, 0: centred when shown).
  WidgetContainer* window(const std::string& name, Rect r, uint32_t colour, int32_t layer = -1);
  // A control inside a container at dx, dy from its corner.
  Widget* control(const std::string& name, WidgetContainer* parent, Rect r, uint32_t colour);
  PlainLook* look(uint32_t colour);
  std::vector<std::string> takeLines();
  uint32_t osdPixel(int32_t x, int32_t y);

  Desktop* desktop = nullptr;
  std::vector<uint32_t> draws;
  std::vector<std::pair<uint32_t, Widget*>> widgets;
  std::vector<Look*> looks;
};
