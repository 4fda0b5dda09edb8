// The channel manager in the headless receiver over the preloaded channels, in English and German:
// sorted by name, a move, a swap, a rename, a lock behind the PIN and a deletion, saved with "yes" —
// the channel file read back holds the expected numbering and channel up follows it; a run answered
// "no" leaves the channel file byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/root.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/records/record_kind.h"
#include "store/records/repository.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

struct Stored {
  uint32_t id;
  int number;
  std::u16string name;
  bool radio;
  bool locked;
  bool satellite;  // on a satellite transport (the others have no tuner here)
};

class ChManJourney : public RemoteTest {
 protected:
  void prepare(uint16_t language) {
    addBuiltChannelsAndStreams();
    host_setRoot(root.string());
    Configuration* c = configCopy();
    ASSERT_NE(c, nullptr);
    c->menuLanguage = language;
    c->lockAsksPin = 1;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
    repositoryCloseAll();
    host_setRoot(".");
  }
  std::vector<Stored> channels() {
    host_setRoot(root.string());
    std::vector<Stored> out;
    List* all = Records<Channel>::list();
    for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
      ListValue v = nullptr;
      valueAt(all, p, &v);
      const Channel* c = object_as<Channel>(recordOf(v));
      RecordRef<Transport> t = transportOfChannel(c);
      out.push_back({c->serial, c->number, std::u16string(c->name.begin(), c->name.end()), c->radio, c->flag0,
                     t && deliveryOf(t->satelliteId) == DeliverySystem::satellite});
    }
    clearAndDestroy(all);
    object_delete(all);
    repositoryCloseAll();
    host_setRoot(".");
    return out;
  }
  std::string channelFile() const {
    std::ifstream in(root / "data/Channel.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The ids of one list in name order (code units, ties by id), or in number order.
  static std::vector<uint32_t> byName(std::vector<Stored> list, bool radio) {
    std::erase_if(list, [radio](const Stored& s) { return s.radio != radio; });
    std::sort(list.begin(), list.end(),
              [](const Stored& a, const Stored& b) { return a.name != b.name ? a.name < b.name : a.id < b.id; });
    std::vector<uint32_t> ids;
    for (const Stored& s : list) ids.push_back(s.id);
    return ids;
  }
  static std::vector<uint32_t> byNumber(std::vector<Stored> list, bool radio) {
    std::erase_if(list, [radio](const Stored& s) { return s.radio != radio; });
    std::sort(list.begin(), list.end(), [](const Stored& a, const Stored& b) { return a.number < b.number; });
    std::vector<uint32_t> ids;
    for (const Stored& s : list) ids.push_back(s.id);
    return ids;
  }

  void saveJourney(uint16_t language) {
    prepare(language);
    const std::vector<Stored> before = channels();
    const auto first = std::find_if(before.begin(), before.end(), [](auto& s) { return !s.radio && s.number == 1; });
    ASSERT_NE(first, before.end());
    const uint32_t onAir = first->id;
    std::vector<uint32_t> expected = byName(before, false);
    ASSERT_GE(expected.size(), 4u);
    // The view stays in name order: the row below the channel on air is the next name, deleted.
    const auto at = std::find(expected.begin(), expected.end(), onAir);
    ASSERT_LT(at + 1, expected.end());
    const uint32_t deleted = *(at + 1);
    // Moved to 1 and swapped with 2: the channel on air is second.
    std::erase(expected, onAir);
    std::erase(expected, deleted);
    expected.insert(expected.begin() + 1, onAir);

    std::string output;
    ASSERT_EQ(run("save.script", &output, 120), 0) << output;
    const std::vector<Stored> after = channels();
    EXPECT_EQ(byNumber(after, false), expected);
    EXPECT_EQ(byNumber(after, true), byName(before, true));
    for (const Stored& s : after) {
      EXPECT_NE(s.id, deleted);
      if (s.id != onAir) continue;
      EXPECT_EQ(s.number, 2);
      EXPECT_EQ(s.name, u"Renamed");
      EXPECT_TRUE(s.locked);
    }
    // Channel up from the second channel goes to the next one in the new order that a tuner receives.
    const auto next = std::find_if(expected.begin() + 2, expected.end(), [&](uint32_t id) {
      return std::any_of(after.begin(), after.end(), [id](const Stored& s) { return s.id == id && s.satellite; });
    });
    ASSERT_NE(next, expected.end());
    const std::string zapped = read("zapped.json");
    EXPECT_NE(zapped.find("\"channel\": {\"id\": " + std::to_string(*next) + ","), std::string::npos) << zapped;
  }
};

TEST_F(ChManJourney, SaveInEnglish) { saveJourney(0); }
TEST_F(ChManJourney, SaveInGerman) { saveJourney(1); }

TEST_F(ChManJourney, NoLeavesTheChannelFileUnchanged) {
  prepare(0);
  const std::string before = channelFile();
  ASSERT_FALSE(before.empty());
  std::string output;
  ASSERT_EQ(run("discard.script", &output, 120), 0) << output;
  EXPECT_EQ(channelFile(), before);
}

}  // namespace
