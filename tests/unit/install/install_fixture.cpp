/*
 * Builds the environment for the installation tests. SetUp creates a temporary receiver root with
 * an empty data directory and the build's profile, and storeDatabase fills it with satellites,
 * transports and channels and saves them. TearDown destroys every top window, clears the profile
 * and closes the repositories before the root is deleted. The key helpers press one key and run
 * one cycle at a time, so each key's posted events are handled before the next key. The list
 * helpers read back whatever the repositories hold at that moment.
 */
#include "unit/install/install_fixture.h"

#include "app/install/record_lists.h"
#include "gui/core/widget.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

void InstallTest::SetUp() {
  WindowsTest::SetUp();
  root = new TempRoot();
  std::filesystem::create_directories(root->root() / "data");
  profile = buildProfile();
}

void InstallTest::TearDown() {
  // The top window is looked up again after each destroy, until the desktop has none left.
  for (Widget* w = desktopTopWindow(desktop); w; w = desktopTopWindow(desktop)) widgetDestroy(w);
  // Lets the events posted by the destroyed windows run while the profile and repositories still
  // exist.
  cycles(2);
  configSetProfile(nullptr);
  // Repositories are closed before the root is deleted, because their files live under it.
  repositoryCloseAll();
  delete root;
  WindowsTest::TearDown();
}

void InstallTest::setVariant(int variant) {
  profile.variant = variant;
  // Passes a pointer to the member, which stays in place until TearDown clears it.
  configSetProfile(&profile);
}

namespace {
template <class T>
T* made(uint32_t id) {
  return recordNew<T>(id);
}
}  // namespace

void InstallTest::storeDatabase() {
  struct Sat {
    uint32_t id;
    const char16_t* name;
    int32_t position;
  };
  for (Sat s : {Sat{1, u"Astra 19.2E", 1920}, Sat{2, u"Hotbird 13E", 1300}}) {
    auto* r = made<Satellite>(s.id);
    r->name = s.name;
    r->position = s.position;
    ASSERT_TRUE(Records<Satellite>::add(r));
  }
  struct Trans {
    uint32_t id, satellite, frequency;
    uint16_t rate;
    uint8_t polarisation;
  };
  // The cable and IP transports use kSatelliteCable and kSatelliteIp in place of a satellite id;
  // the IP one keeps an address in frequency and a port in symbol rate.
  for (Trans t : {Trans{10, 1, 11362, 22000, 1}, Trans{11, 1, 12604, 22000, 1}, Trans{20, 2, 10971, 29700, 1},
                  Trans{30, kSatelliteCable, 346000, 6900, 0}, Trans{40, kSatelliteIp, 0x0100A8C0, 1234, 0}}) {
    auto* r = made<Transport>(t.id);
    r->satelliteId = t.satellite;
    r->frequency = t.frequency;
    r->symbolRate = t.rate;
    r->polarisation = t.polarisation;
    r->fec = kFecAutomatic;
    ASSERT_TRUE(Records<Transport>::add(r));
  }
  uint16_t number = 1;
  for (auto [id, transport] : {std::pair{100u, 10u}, {101u, 11u}, {200u, 20u}, {300u, 30u}}) {
    auto* c = made<Channel>(id);
    c->transportId = transport;
    // Channels are numbered 1 to 4 in list order, and their service id is their id cut to 16 bits.
    c->number = c->firstNumber = number++;
    c->serviceId = uint16_t(id);
    c->name = u"Channel";
    ASSERT_TRUE(Records<Channel>::add(c));
  }
  // Saving writes the records to their files, so reload and a fresh open read the same database
  // back.
  ASSERT_TRUE(Records<Satellite>::save());
  ASSERT_TRUE(Records<Transport>::save());
  ASSERT_TRUE(channelSave(0));
}

void InstallTest::keys(std::initializer_list<intptr_t> codes) {
  for (intptr_t code : codes) {
    press(code);
    cycles(1);
  }
}

void InstallTest::type(const std::string& ascii) {
  // Each character is pressed as its own key code.
  for (char c : ascii) keys({intptr_t(c)});
}

std::string InstallTest::top() {
  Widget* w = desktopTopWindow(desktop);
  // An empty string when no window is open.
  return w ? class_name(w->classId) : "";
}

void InstallTest::reload() {
  // Closes every repository, then opens only the satellite records from their files.
  repositoryCloseAll();
  ASSERT_TRUE(Records<Satellite>::open());
}

std::vector<std::string> InstallTest::satelliteNames() {
  std::vector<std::string> names;
  consumeRecords<Satellite>(Records<Satellite>::list(),
                            [&](Satellite* s) { names.push_back(wstr_toUtf8String(s->name.c_str())); });
  return names;
}

std::vector<uint32_t> InstallTest::transportIds() {
  std::vector<uint32_t> ids;
  consumeRecords<Transport>(Records<Transport>::list(), [&](Transport* t) { ids.push_back(t->serial); });
  return ids;
}

std::vector<uint32_t> InstallTest::channelIds() {
  std::vector<uint32_t> ids;
  consumeRecords<Channel>(Records<Channel>::list(), [&](Channel* c) { ids.push_back(c->serial); });
  return ids;
}
