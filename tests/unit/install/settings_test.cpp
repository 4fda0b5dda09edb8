// The settings pages of the installation: the tuner connection and the terrestrial antenna power go
// to the configuration on OK only; the IP settings go to the network record when every address reads.
#include "app/install/antenna_power_terrestrial.h"
#include "app/install/connection.h"
#include "app/install/network_configuration_dialog.h"
#include "app/install/streaming_configuration_dialog.h"
#include "app/install/trans_manager_provider.h"
#include "store/channels/channel_db.h"
#include "store/channels/codecs.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "unit/install/install_fixture.h"

namespace {

class Settings : public InstallTest {};

TEST_F(Settings, ConnectionAndAntennaPowerStoreOnOkOnly) {
  struct Case {
    const char* name;
    bool (*open)();
    int32_t option;
    intptr_t key;
    int16_t tuner, supply;
  } cases[] = {
      {"one cable, OK", connectionOpen, 2, kKeyOk, 2, 0},
      {"separate cables, OK", connectionOpen, 0, kKeyOk, 0, 0},
      {"one cable, EXIT", connectionOpen, 2, kKeyExit, 0, 0},
      {"antenna power on, OK", antennaPowerOpen, 1, kKeyOk, 0, 1},
      {"antenna power off, EXIT", antennaPowerOpen, 0, kKeyExit, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.open());
    InputTable* form = top() == "Connection" ? static_cast<Connection*>(desktopTopWindow(desktop))->form
                                             : static_cast<AntennaPowerTerrestrial*>(desktopTopWindow(desktop))->form;
    ASSERT_TRUE(formSelectOption(form, 0, c.option));
    keys({c.key});
    EXPECT_EQ(top(), "");
    RecordRef<Configuration> config = configGet();
    EXPECT_EQ(config->tunerConfiguration, c.tuner);
    EXPECT_EQ(config->antennaSupply, c.supply);
  }
}

// The address box keeps its dots: BACK takes the address's last digit, a digit goes in its place;
// an address cut short is refused and the record keeps its address.
TEST_F(Settings, NetworkAddressesStoredWhenTheyRead) {
  auto address = [] {
    RecordRef<Network> stored = Records<Network>::findFirst(nullptr);
    return stored ? addressText(stored->address) : std::u16string(u"0.0.0.0");
  };
  const std::u16string before = address();
  struct Case {
    const char* name;
    std::string digit;
    std::u16string stored;
  } cases[] = {{"last part missing", "", before},
               {"last digit replaced", "5", before.substr(0, before.size() - 1) + u"5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(networkConfigurationOpen());
    keys({kKeyBack});
    type(c.digit);
    keys({kKeyOk});
    if (c.digit.empty()) {
      EXPECT_EQ(top(), "MessagePrompt");
      keys({kKeyOk, kKeyExit});
    }
    EXPECT_EQ(top(), "");
    EXPECT_EQ(address(), c.stored);
  }
}

// The streaming values share the network record with the addresses: each row's limits, what is
// stored at the record's offsets, and the addresses kept.
TEST_F(Settings, StreamingSettingsStoredWhenInRange) {
  ASSERT_TRUE(networkStoreEdited([](Network* n, const void*) { n->address = 0x0A000002; }, nullptr));
  struct Case {
    const char* name;
    std::vector<std::string> values;  // ports, setting, mode
    bool stored;
  } cases[] = {
      {"defaults changed", {"1234", "65535", "0", "0"}, true},
      {"port 0", {"0", "20000", "5", "1"}, false},
      {"port above 65535", {"20000", "65536", "5", "1"}, false},
      {"setting above 255", {"20000", "20000", "256", "1"}, false},
      {"mode above 9", {"20000", "20000", "5", "10"}, false},
      {"empty", {"", "20000", "5", "1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(streamingConfigurationOpen());
    ASSERT_EQ(top(), "StreamingConfigurationDialog");
    auto* d = static_cast<StreamingConfigurationDialog*>(desktopTopWindow(desktop));
    for (int32_t row = 0; row < 4; row++) {
      formSelectRow(d->form, row);
      for (int i = 0; i < 6; i++) keys({kKeyBack});
      type(c.values[size_t(row)]);
    }
    keys({kKeyOk});
    if (!c.stored) {
      EXPECT_EQ(top(), "MessagePrompt");
      keys({kKeyOk, kKeyExit});
    }
    EXPECT_EQ(top(), "");
  }
  // Only the first case was stored.
  RecordRef<Network> n = Records<Network>::findFirst(nullptr);
  ASSERT_TRUE(n);
  RecordOut out;
  ASSERT_EQ(networkWrite(out, n.get()), 1);
  const std::vector<uint8_t>& b = out.data();
  auto le32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  EXPECT_EQ(le32(8), 0x0A000002u);
  EXPECT_EQ(le32(28), 1234u);
  EXPECT_EQ(le32(32), 65535u);
  EXPECT_EQ(le32(36), 0u);
  EXPECT_EQ(le32(48), 0u);  // the mode after the hardware address
}

}  // namespace
