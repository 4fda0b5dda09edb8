#pragma once
// The installation screens over the channel database of a fresh receiver root: two satellites with
// transponders and channels, a cable and an IP transport; the product variant set by the test.
#include <string>
#include <vector>

#include "store/config/configuration.h"
#include "support/temp_root.h"
#include "unit/windows/windows_fixture.h"

class InstallTest : public WindowsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The build's profile with another product variant.
  void setVariant(int variant);
  // Satellites 1 "Astra 19.2E" (1920) and 2 "Hotbird 13E" (1300); transponders 10, 11 on 1 and 20 on
  // 2; cable transport 30 on 3700 and IP transport 40 on 3800; channels 100 on 10, 101 on 11, 200
  // on 20 and 300 on 30. Saved to their files.
  void storeDatabase();
  // Presses each key into the focus and runs the posted events.
  void keys(std::initializer_list<intptr_t> codes);
  void type(const std::string& ascii);
  // The class name of the window on top of the Desktop.
  std::string top();
  // Closes every repository and opens them again from their files.
  void reload();
  std::vector<std::string> satelliteNames();
  std::vector<uint32_t> transportIds();
  std::vector<uint32_t> channelIds();

  TempRoot* root = nullptr;
  ConfigProfile profile;
};
