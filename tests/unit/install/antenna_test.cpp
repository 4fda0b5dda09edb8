// The antenna settings: what the LNB editor sets reaches the requests TV control tunes with (through
// the stored LNB that serves the satellite), and the satellite an LNB serves follows adds and deletes.
#include <map>

#include "app/install/antenna_configuration.h"
#include "app/install/antenna_edit_dialog.h"
#include "app/install/lnb_provider.h"
#include "app/install/manager_window.h"
#include "app/install/motor_dialogs.h"
#include "app/install/motor_positions.h"
#include "app/install/record_lists.h"
#include "app/install/satcr_edit_dialog.h"
#include "broadcast/tv/tune_request.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "store/channels/channel_db.h"
#include "store/channels/codecs.h"
#include "store/channels/records.h"
#include "unit/install/install_fixture.h"

namespace {

constexpr uint32_t kLnb = 1;  // input 0, number 1
constexpr int16_t kLongitude = 100, kLatitude = 500;

class Antenna : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
    auto* l = recordNew<LNB>(kLnb);
    ASSERT_TRUE(Records<LNB>::add(l));
    ASSERT_TRUE(Records<LNB>::save());
  }
  AntennaConfiguration* open() {
    EXPECT_TRUE(antennaConfigurationOpen());
    return static_cast<AntennaConfiguration*>(desktopTopWindow(desktop));
  }
  // Types into a text row of the editor on top, replacing what it holds.
  void retype(InputTable* form, int32_t row, const std::string& digits) {
    formSelectRow(form, row);
    for (int i = 0; i < 6; i++) keys({kKeyBack});
    type(digits);
  }
  // Saves through the question on leaving.
  void leaveSaving() {
    keys({kKeyExit});
    ASSERT_EQ(top(), "Prompt");
    keys({kKeyOk});
    cycles(2);
    EXPECT_EQ(top(), "");
  }
  // The request TV control builds for transponder 10 (11362 MHz, horizontal) of satellite 1 on input 0.
  TuneRequest request() {
    RecordRef<Satellite> s = satelliteById(1);
    RecordRef<Transport> t = Records<Transport>::get(10);
    RecordRef<LNB> l = s ? lnbForSatellite(s.get(), 0) : RecordRef<LNB>();
    return tuneSatellite(*t.get(), l.get(), s.get(), kLongitude, kLatitude);
  }
};

enum Row { kSatellite, kType, kLow, kHigh, kTone, kPower, kPort10, kPort11, kBurst, kPositioner };

TEST_F(Antenna, EditorSettingsReachTheTuningRequest) {
  struct Case {
    const char* name;
    int32_t type;
    const char* low;
    const char* high;
    int32_t tone, power, port10, port11, burst, positioner;
    std::vector<int32_t> words;  // LNB code, selector, switch words 3, 2, 1, positioner and its four words
  } cases[] = {
      {"universal", 1, "9750", "10600", -1, 1, 0, 0, 0, 0, {9, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"universal 10750, tone on, port B", 1, "9750", "10750", 22, 1, 2, 0, 0, 0, {10, 3, 0, 0, 2, 0, 0, 0, 0, 0}},
      {"single, unpowered, 1.1 port 5, burst B", 0, "10750", "", 0, 0, 0, 5, 2, 0, {0, 6, 2, 5, 0, 0, 0, 0, 0, 0}},
      {"DiSEqC 1.2 positioner", 1, "9750", "10600", -1, 1, 0, 0, 0, 2, {9, 5, 0, 0, 0, 1, 5, 1, 0, 200}},
      {"USALS", 1, "9750", "10600", -1, 1, 0, 0, 0, 3, {9, 5, 0, 0, 0, 2, 1920, kLongitude, kLatitude, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AntennaConfiguration* a = open();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shownText(), "1 LNBs");
    keys({kKeyOk});
    ASSERT_EQ(top(), "AntennaEditDialog");
    auto* d = static_cast<AntennaEditDialog*>(desktopTopWindow(desktop));
    for (auto [row, value] : {std::pair{kSatellite, 1},
                              {kType, c.type},
                              {kTone, c.tone},
                              {kPower, c.power},
                              {kPort10, c.port10},
                              {kPort11, c.port11},
                              {kBurst, c.burst},
                              {kPositioner, c.positioner}})
      EXPECT_TRUE(formSelectOption(d->form, row, value)) << row;
    retype(d->form, kLow, c.low);
    if (*c.high) retype(d->form, kHigh, c.high);
    keys({kKeyOk});
    ASSERT_EQ(top(), "AntennaConfiguration");
    leaveSaving();
    const TuneRequest r = request();
    const std::vector<int32_t> words = {r.words[kSatLnbCode],     r.words[kSatSelector],    r.words[kSatSwitch3],
                                        r.words[kSatSwitch2],     r.words[kSatSwitch1],     r.words[kSatPositioner],
                                        r.words[kSatPositioner1], r.words[kSatPositioner2], r.words[kSatPositioner3],
                                        r.words[kSatPositioner4]};
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(r.words[kSatFrequency], 11362000);
  }
}

// Green adds an LNB to the cursor's input serving satellite 2; red deletes it again, and satellite 2
// is left without an LNB. Without saving nothing changes.
TEST_F(Antenna, ServedSatellitesFollowAddsAndDeletes) {
  auto lnbOf = [](uint32_t satellite) { return Records<Satellite>::get(satellite)->lnbId[0]; };
  AntennaConfiguration* a = open();
  keys({kKeyColour2});
  ASSERT_EQ(top(), "AntennaEditDialog");
  auto* d = static_cast<AntennaEditDialog*>(desktopTopWindow(desktop));
  ASSERT_TRUE(formSelectOption(d->form, kSatellite, 2));
  keys({kKeyOk});
  EXPECT_EQ(a->shownText(), "2 LNBs");
  const uint32_t added = tableCursorId(a->table);
  EXPECT_EQ(added, 2u);
  leaveSaving();
  EXPECT_EQ(lnbOf(2), 2);
  EXPECT_EQ(lnbOf(1), -1);
  EXPECT_EQ(Records<LNB>::count(), 2);

  a = open();
  ASSERT_TRUE(tableSelectId(a->table, 2));
  keys({kKeyColour1, kKeyOk});
  keys({kKeyExit});
  keys({kKeyExit});  // "no": nothing is stored
  cycles(2);
  EXPECT_EQ(Records<LNB>::count(), 2);
  a = open();
  ASSERT_TRUE(tableSelectId(a->table, 2));
  keys({kKeyColour1, kKeyOk});
  leaveSaving();
  EXPECT_EQ(Records<LNB>::count(), 1);
  EXPECT_EQ(lnbOf(2), -1);
}

// The single-cable page (BLUE on an LNB): what its rows hold lands at the record's offsets once the
// LNBs are saved; the band count follows the bands given, the rest of the record is kept.
TEST_F(Antenna, SingleCableRowsReachTheRecord) {
  AntennaConfiguration* a = open();
  keys({kKeyColour4});
  ASSERT_EQ(top(), "SatCREditDialog");
  auto* d = static_cast<SatCREditDialog*>(desktopTopWindow(desktop));
  ASSERT_TRUE(formSelectOption(d->form, 0, 1));
  retype(d->form, 1, "1210");
  retype(d->form, 2, "1420");
  retype(d->form, 3, "1680");
  ASSERT_TRUE(formSelectOption(d->form, 9, 2));   // tuner 1: band 3
  ASSERT_TRUE(formSelectOption(d->form, 10, 0));  // tuner 2: band 1
  ASSERT_TRUE(formSelectOption(d->form, 11, 1));  // tuner 1: mode 1
  keys({kKeyOk});
  ASSERT_EQ(top(), "AntennaConfiguration");
  leaveSaving();
  (void)a;

  RecordRef<LNB> l = Records<LNB>::get(kLnb);
  ASSERT_TRUE(l);
  RecordOut out;
  ASSERT_EQ(lnbWrite(out, l.get()), 1);
  const std::vector<uint8_t>& b = out.data();
  ASSERT_EQ(b.size(), 400u);
  auto le32 = [&](size_t at) { return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  const struct {
    size_t offset;
    int width;
    int32_t value;
  } fields[] = {{332, 32, 1},    {336, 32, -1},  {340, 32, -1},  {344, 32, 3},  {348, 32, 1210}, {352, 32, 1420},
                {356, 32, 1680}, {360, 32, -1},  {376, 32, -1},  {380, 8, 2},   {381, 8, 0},     {382, 8, 0xFF},
                {383, 8, 1},     {384, 8, 0xFF}, {385, 8, 0xFF}, {16, 32, 9750}};
  for (const auto& f : fields) EXPECT_EQ(f.width == 8 ? int32_t(b[f.offset]) : le32(f.offset), f.value) << f.offset;

  // Opened again, the page shows what was stored; clearing the bands and switching off is stored too.
  open();
  keys({kKeyColour4});
  d = static_cast<SatCREditDialog*>(desktopTopWindow(desktop));
  ASSERT_EQ(top(), "SatCREditDialog");
  EXPECT_EQ(editFormText(d->form, 2), u"1420");
  EXPECT_EQ(editFormOption(d->form, 9), 2);
  ASSERT_TRUE(formSelectOption(d->form, 9, kSatCrNone));
  ASSERT_TRUE(formSelectOption(d->form, 10, kSatCrNone));
  ASSERT_TRUE(formSelectOption(d->form, 0, 0));
  for (int row : {1, 2, 3}) retype(d->form, row, "");
  keys({kKeyOk});
  leaveSaving();
  l = Records<LNB>::get(kLnb);
  EXPECT_EQ(l->singleCable, 0u);
  EXPECT_EQ(l->userBandCount, 0u);
  EXPECT_EQ(l->userBands[0], -1);
}

TEST(SingleCable, ValuesThatHold) {
  auto with = [](std::vector<int32_t> bands, uint8_t tuner1 = kSatCrNone, uint8_t mode1 = kSatCrNone) {
    SatCrFields f;
    for (size_t i = 0; i < bands.size(); i++) f.bands[i] = bands[i];
    f.tunerBand[0] = tuner1;
    f.tunerMode[0] = mode1;
    return f;
  };
  const struct {
    const char* name;
    SatCrFields fields;
    bool valid;
  } cases[] = {
      {"no bands", with({}), true},
      {"limits", with({950, 2150}), true},
      {"below the range", with({949}), false},
      {"above the range", with({2151}), false},
      {"a band missing before one given", with({1210, -1, 1420}), false},
      {"tuner on a given band", with({1210, 1420}, 1), true},
      {"tuner on a band not given", with({1210, 1420}, 2), false},
      {"mode 1", with({1210}, 0, 1), true},
      {"mode 2", with({1210}, 0, 2), false},
  };
  for (const auto& c : cases) EXPECT_EQ(satCrValid(c.fields), c.valid) << c.name;
}

// Values that do not hold keep the page open and change nothing.
TEST_F(Antenna, SingleCableValuesOutOfRangeKeepThePageOpen) {
  open();
  keys({kKeyColour4});
  auto* d = static_cast<SatCREditDialog*>(desktopTopWindow(desktop));
  ASSERT_EQ(top(), "SatCREditDialog");
  retype(d->form, 1, "3000");
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");  // the values do not hold
  keys({kKeyOk});
  EXPECT_EQ(top(), "SatCREditDialog");
  retype(d->form, 1, "1210");
  ASSERT_TRUE(formSelectOption(d->form, 10, 1));  // tuner 2 on band 2, which is not given
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");  // the values do not hold
  keys({kKeyOk});
  EXPECT_EQ(top(), "SatCREditDialog");
  ASSERT_TRUE(formSelectOption(d->form, 10, 0));
  keys({kKeyOk});
  EXPECT_EQ(top(), "AntennaConfiguration");
  keys({kKeyExit});
  keys({kKeyExit});  // "no": nothing is stored
  cycles(2);
  EXPECT_EQ(Records<LNB>::get(kLnb)->userBandCount, 0u);
}

// The positioner dialogs from the antenna page: INFO opens the stored positions of a DiSEqC 1.2 motor
// or the offset of a USALS positioner, TEXT a DiSEqC 1.2 motor's limits; what they hold is stored
// with the LNBs at the record's offsets and the USALS offset reaches the tuning request.
TEST_F(Antenna, PositionerDialogsReachTheRecord) {
  std::vector<uint32_t> satellites;
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) { satellites.push_back(s->serial); });
  ASSERT_GE(satellites.size(), 2u);
  auto setPositioner = [&](int32_t kind) {
    keys({kKeyOk});
    ASSERT_EQ(top(), "AntennaEditDialog");
    auto* d = static_cast<AntennaEditDialog*>(desktopTopWindow(desktop));
    ASSERT_TRUE(formSelectOption(d->form, kSatellite, 1));
    ASSERT_TRUE(formSelectOption(d->form, kPositioner, kind));
    keys({kKeyOk});
    ASSERT_EQ(top(), "AntennaConfiguration");
  };
  auto image = [] {
    RecordOut out;
    EXPECT_EQ(lnbWrite(out, Records<LNB>::get(kLnb).get()), 1);
    return out.data();
  };
  auto le32 = [](const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
  };
  auto le16 = [](const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] | b[at + 1] << 8); };

  // No positioner: INFO and TEXT only say so.
  open();
  for (int32_t key : {kKeyInfo, kKeyText}) {
    keys({key});
    EXPECT_EQ(top(), "MessagePrompt");
    keys({kKeyOk});
  }
  // DiSEqC 1.2: position 1 takes the first satellite, position 2 the second, position 3 steps back
  // from none to the last; the limits become 1000 and 2000.
  setPositioner(2);
  keys({kKeyInfo});
  ASSERT_EQ(top(), "MotorPositionDialog");
  keys({kKeyRight, kKeyDown, kKeyRight, kKeyRight, kKeyDown, kKeyLeft, kKeyOk});
  ASSERT_EQ(top(), "AntennaConfiguration");
  keys({kKeyText});
  ASSERT_EQ(top(), "EditMotorDialog");
  auto* motor = static_cast<EditMotorDialog*>(desktopTopWindow(desktop));
  retype(motor->form, 0, "30001");
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");  // above the limit
  keys({kKeyOk});
  retype(motor->form, 0, "1000");
  retype(motor->form, 1, "2000");
  keys({kKeyOk});
  ASSERT_EQ(top(), "AntennaConfiguration");
  leaveSaving();
  std::vector<uint8_t> b = image();
  EXPECT_EQ(le32(b, 40), 2u);
  EXPECT_EQ(le32(b, 44), satellites[0]);
  EXPECT_EQ(le32(b, 48), satellites[1]);
  EXPECT_EQ(le32(b, 52), satellites.back());
  EXPECT_EQ(le32(b, 56), 0u);
  EXPECT_EQ(le16(b, 308), 1000);
  EXPECT_EQ(le16(b, 310), 2000);

  // Shown again as stored; EXIT drops a change.
  open();
  keys({kKeyInfo});
  auto* positions = static_cast<MotorPositionDialog*>(desktopTopWindow(desktop));
  ASSERT_EQ(top(), "MotorPositionDialog");
  EXPECT_EQ(motorPositionsOf(positions->provider)[1], satellites[1]);
  keys({kKeyRight, kKeyExit});
  ASSERT_EQ(top(), "AntennaConfiguration");

  // USALS: 2.50 degrees west, stored and sent with the tuning request.
  setPositioner(3);
  keys({kKeyInfo});
  ASSERT_EQ(top(), "EditAngleDialog");
  auto* angle = static_cast<EditAngleDialog*>(desktopTopWindow(desktop));
  retype(angle->form, 0, "1801");
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");
  keys({kKeyOk});
  retype(angle->form, 0, "250");
  ASSERT_TRUE(formSelectOption(angle->form, 1, -1));
  keys({kKeyOk});
  ASSERT_EQ(top(), "AntennaConfiguration");
  leaveSaving();
  b = image();
  EXPECT_EQ(le32(b, 40), 3u);
  EXPECT_EQ(le16(b, 302), -250);
  EXPECT_EQ(le32(b, 48), satellites[1]) << "the stored positions are kept";
  EXPECT_EQ(request().words[kSatPositioner4], -250);
}

// Every key the page and its stored-positions dialog answer has its cap in the help bar, followed by
// a caption (after the caps next to it), and the theme draws that cap.
TEST_F(Antenna, HelpShowsTheCapOfEveryKey) {
  struct Case {
    const char* key;
    int32_t cap;
  };
  const auto check = [](const HelpBar* bar, std::initializer_list<Case> cases) {
    ASSERT_NE(bar, nullptr);
    const HelpDescription* help = bar->help;
    ASSERT_NE(help, nullptr);
    std::map<int32_t, int32_t> captionAfter;  // cap -> the string id that follows it
    for (int32_t r = 0; r < help->rowCount; r++)
      for (const HelpItem* i = help->rows[r].items; i->type != kHelpEnd; i++) {
        if (i->type != kHelpIcon) continue;
        const HelpItem* next = i + 1;
        while (next->type == kHelpIcon) next++;
        captionAfter[i->value] = next->type == kHelpText ? next->value : -1;
      }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      ASSERT_EQ(captionAfter.count(c.cap), 1u);
      EXPECT_GT(captionAfter[c.cap], 0);
      EXPECT_NE(themeIcon(c.cap), nullptr);
    }
  };
  AntennaConfiguration* a = open();
  ASSERT_NE(a, nullptr);
  cycles(2);
  check(a->helpBar, {{"red: delete", kCapRed},
                     {"green: new", kCapGreen},
                     {"yellow: edit", kCapYellow},
                     {"blue: single cable", kCapBlue},
                     {"INFO: positioner", kCapInfo},
                     {"TEXT: limits", kCapText},
                     {"EXIT: close", kCapExit}});
  keys({kKeyExit});

  MotorPositionRecord record;
  auto* positions = object_create<MotorPositionDialog>(&record);
  ASSERT_NE(positions, nullptr);
  desktopShowAndFocus(desktop, positions);
  cycles(2);
  check(positions->helpBar, {{"UP: position", kCapUp},
                             {"DOWN: position", kCapDown},
                             {"LEFT: satellite", kCapLeft},
                             {"RIGHT: satellite", kCapRight},
                             {"OK: save", kCapOk},
                             {"EXIT: close", kCapExit}});
  keys({kKeyExit});
}

}  // namespace
