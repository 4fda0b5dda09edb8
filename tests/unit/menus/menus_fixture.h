/*
 * A test base that gives each menu test a new temporary root with a data directory, no open
 * repositories, no configuration profile and the menus registered. TearDown undoes SetUp in
 * reverse order. Its helpers press keys one at a time, each followed by one event cycle, and read
 * the stored configuration record back as raw bytes.
 */
#pragma once
// The menus over the configuration of a fresh receiver root, with key presses into the focus.
#include <string>

#include "app/menus/main_menu.h"
#include "app/menus/menus_register.h"
#include "gui/core/desktop.h"
#include "store/config/config.h"
#include "store/records/record_bytes.h"
#include "support/temp_root.h"
#include "unit/windows/windows_fixture.h"

class MenusTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    root = new TempRoot();
    std::filesystem::create_directories(root->root() / "data");
    repositoryCloseAll();
    configSetProfile(nullptr);
    menus_register();
  }
  void TearDown() override {
    for (Widget* w = desktopTopWindow(desktop); w; w = desktopTopWindow(desktop)) widgetDestroy(w);
    cycles(2);
    configSetProfile(nullptr);
    repositoryCloseAll();
    delete root;
    WindowsTest::TearDown();
  }
  void keys(std::initializer_list<intptr_t> codes) {
    for (intptr_t code : codes) {
      press(code);
      cycles(1);
    }
  }
  void type(const std::string& digits) {
    for (char c : digits) keys({intptr_t(c)});
  }
  std::string top() {
    Widget* w = desktopTopWindow(desktop);
    return w ? class_name(w->classId) : "";
  }
  template <class W>
  W* open() {
    W* w = object_create<W>();
    if (w) desktopShowAndFocus(desktop, w);
    return w;
  }
  // The stored record as its file holds it, read again from the file.
  static std::string storedBytes() {
    repositoryCloseAll();
    RecordRef<Configuration> c = configGet();
    RecordOut out;
    configWrite(out, c.get());
    return std::string(out.data().begin(), out.data().end());
  }
  static uint32_t fieldAt(const std::string& bytes, size_t offset, int width) {
    uint32_t v = 0;
    // Reads width/8 bytes at offset, least significant first. The loop starts at the
    // highest-addressed byte, so bytes 0x01 0x02 with width 16 give 0x0201. bytes.at throws if the
    // field runs past the end.
    for (int i = width / 8 - 1; i >= 0; --i) v = v << 8 | uint8_t(bytes.at(offset + size_t(i)));
    return v;
  }

  TempRoot* root = nullptr;
};
