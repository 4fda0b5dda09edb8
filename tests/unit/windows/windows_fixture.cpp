/*
 * Starts the GUI fixture, then points the host at the built receiver root and starts resources and
 * the theme. Tear-down stops looks, theme and resources, then resets the root to ".".
 */
#include "unit/windows/windows_fixture.h"

#include "graphics/screen/fb.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "support/built_root.h"

void WindowsTest::SetUp() {
  GuiTest::SetUp();
  host_setRoot(builtRoot());
  resInit();
  themeStart(0);
}

void WindowsTest::TearDown() {
  GuiTest::TearDown();
  looksShutdown();
  themeShutdown();
  resShutdown();
  host_setRoot(".");
}

int WindowsTest::press(intptr_t code) { return keyInject(desktopFocus(desktop), code, kKeyPressed); }

void WindowsTest::cycles(int n) {
  for (int i = 0; i < n; i++) eventManagerRunCycle();
}

std::vector<uint32_t> WindowsTest::osd() const {
  const uint32_t* pixels = fb_osdPlane()->pixels;
  // Copies 720 × 576 pixels from the start of the OSD plane.
  return {pixels, pixels + 720 * 576};
}
