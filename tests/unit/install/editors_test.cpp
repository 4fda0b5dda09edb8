// The satellite and transponder editors: the values they are opened with come back unchanged when
// they hold, and values out of their ranges are refused.
#include "app/install/edit_satellite_dialog.h"
#include "app/install/edit_transponder_dialog.h"
#include "app/install/installation.h"
#include "app/install/trans_manager_provider.h"
#include "store/channels/records.h"
#include "unit/install/install_fixture.h"

namespace {

class Editors : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // The stored satellites give satellite transponders something to sit on; the last test deletes
    // them again to show what happens without one.
    storeDatabase();
  }
};

// Each case opens a transponder editor of one delivery kind with preset fields and checks whether
// the editor accepts them; accepted fields must come back unchanged, field for field.
TEST_F(Editors, TransponderValuesPerKind) {
  const uint32_t home = 0x0100A8C0;  // 192.168.0.1
  struct Case {
    const char* name;
    int32_t kind;
    TransponderFields fields;
    // Whether editTransponderValues is expected to accept the fields.
    bool holds;
  } cases[] = {
      {"satellite", kKindSatellite, {2, 11362, 22000, 4, 1}, true},
      {"circular, automatic FEC", kKindSatellite, {1, 3800, 27500, kFecAutomatic, 3}, true},
      {"satellite frequency too low", kKindSatellite, {1, 1500, 22000, 4, 1}, false},
      {"satellite frequency missing", kKindSatellite, {1, 0, 22000, 4, 1}, false},
      {"symbol rate too low", kKindSatellite, {1, 11362, 500, 4, 1}, false},
      {"cable", kKindCable, {kSatelliteCable, 346000, 6900, 64, 0}, true},
      {"cable symbol rate too high", kKindCable, {kSatelliteCable, 346000, 27500, 64, 0}, false},
      {"terrestrial, 7 MHz", kKindTerrestrial, {kSatelliteTerrestrial, 474000, 1, kFecAutomatic, 0}, true},
      {"terrestrial frequency too high", kKindTerrestrial, {kSatelliteTerrestrial, 999000, 0, kFecAutomatic, 0}, false},
      {"IP", kKindIp, {kSatelliteIp, home, 1234, kFecAutomatic, 0}, true},
      {"IP without address", kKindIp, {kSatelliteIp, 0, 1234, kFecAutomatic, 0}, false},
      {"IP without port", kKindIp, {kSatelliteIp, home, 0, kFecAutomatic, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditTransponderRecord r;
    r.kind = c.kind;
    r.fields = c.fields;
    EditTransponderDialog* d = editTransponderNew(&r);
    ASSERT_NE(d, nullptr);
    // The dialog is shown and focused on the desktop before its values are read, as it would be on
    // screen.
    desktopShowAndFocus(desktop, d);
    TransponderFields out;
    EXPECT_EQ(editTransponderValues(d, &out), c.holds);
    // On refusal the output is not compared, since nothing is asserted about what it holds then.
    if (c.holds) {
      EXPECT_EQ(out.satelliteId, c.fields.satelliteId);
      EXPECT_EQ(out.frequency, c.fields.frequency);
      EXPECT_EQ(out.symbolRate, c.fields.symbolRate);
      EXPECT_EQ(out.fec, c.fields.fec);
      EXPECT_EQ(out.polarisation, c.fields.polarisation);
    }
    // Each case destroys its own dialog before the next case opens one.
    widgetDestroy(d);
  }
}

// Accepted text must print back identically through addressText; the refused cases cover three
// parts, five parts, a part above 255, an empty part and an empty string.
TEST_F(Editors, AddressesReadOnlyWhole) {
  struct Case {
    std::u16string text;
    bool holds;
  } cases[] = {{u"192.168.0.1", true}, {u"10.0.0.255", true}, {u"192.168.0", false}, {u"192.168.0.1.5", false},
               {u"256.1.1.1", false},  {u"1..1.1", false},    {u"", false}};
  for (const Case& c : cases) {
    // Starts at 0 and is compared only when the text is accepted.
    uint32_t address = 0;
    EXPECT_EQ(parseAddress(c.text, &address), c.holds);
    if (c.holds) {
      EXPECT_EQ(addressText(address), c.text);
    }
  }
}

// Positions are in hundredths of a degree, negative for west: 1925 stays 1925, while 18100 lies
// beyond 180 degrees and is refused, as is a name that is empty or only spaces.
TEST_F(Editors, SatelliteValues) {
  struct Case {
    const char* name;
    SatelliteFields fields;
    bool holds;
    // The position expected back when the fields are accepted; 0 where they are refused and
    // nothing is compared.
    int32_t position;
  } cases[] = {
      {"east, hundredths kept", {u"Astra", 1925}, true, 1925},
      {"west", {u"Thor", -80}, true, -80},
      {"no name", {u"", 130}, false, 0},
      {"blank name", {u"   ", 130}, false, 0},
      {"beyond 180 degrees", {u"Far", 18100}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSatelliteRecord r;
    r.fields = c.fields;
    EditSatelliteDialog* d = editSatelliteNew(&r);
    ASSERT_NE(d, nullptr);
    desktopShowAndFocus(desktop, d);
    SatelliteFields out;
    EXPECT_EQ(editSatelliteValues(d, &out), c.holds);
    if (c.holds) {
      EXPECT_EQ(out.name, c.fields.name);
      EXPECT_EQ(out.position, c.position);
    }
    widgetDestroy(d);
  }
}

// A satellite transponder cannot be made without a satellite to put it on.
TEST_F(Editors, SatelliteTransponderNeedsASatellite) {
  // Closing the repositories and deleting the data directory removes the satellites that SetUp
  // stored.
  repositoryCloseAll();
  std::filesystem::remove_all(root->root() / "data");
  EditTransponderRecord r;
  EXPECT_EQ(editTransponderNew(&r), nullptr);
  // A cable transponder needs no satellite, so the same record with this kind gets an editor.
  r.kind = kKindCable;
  EditTransponderDialog* d = editTransponderNew(&r);
  EXPECT_NE(d, nullptr);
  widgetDestroy(d);
}

}  // namespace
