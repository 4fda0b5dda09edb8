// The user's data survives damaged files and archives: restores that read every member first, a
// defaults load that keeps what it replaces, records that cannot be right refused without inventing
// any, numbered copies kept aside, and nothing written over a file that could not be kept.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "store_fixture.h"

namespace {

constexpr int kChannels = 50;

class DataSafetyTest : public StoreTest {
 protected:
  // One satellite, five transports, 50 channels with two audio tracks each, saved.
  void saveDatabase() {
    Records<Satellite>::add(makeSatellite(192, 1920, 1, 0x10001));
    for (uint32_t t = 0; t < 5; ++t) Records<Transport>::add(makeTransport(1001 + t, 192, 10700 + 30 * t));
    for (uint32_t i = 0; i < kChannels; ++i) {
      Channel* c = makeChannel(2001 + i, 1001 + i % 5, static_cast<uint16_t>(i + 1), u"Channel");
      c->serviceId = static_cast<uint16_t>(100 + i);
      c->audio.push_back({static_cast<uint16_t>(0x100 + i), 0, "deu"});
      c->audio.push_back({static_cast<uint16_t>(0x200 + i), 2, "eng"});
      Records<Channel>::add(c);
    }
    auto* f = recordNew<Favourite>(1);
    f->name = u"Favourites 1";
    Records<Favourite>::add(f);
    ASSERT_TRUE(Records<Satellite>::save() && Records<Transport>::save() && Records<Channel>::save() &&
                Records<Favourite>::save());
    write("data/Timer.dat", header(1) + "timer records");
    write("data/CalendarEntry.dat", header(0));
  }

  // Every file of the data folder and its bytes.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(root() / "data"))
      files[e.path().filename().string()] = TempRoot::readHost(e.path());
    return files;
  }

  static std::string channelRecord(uint32_t id, uint32_t transport) {
    Channel* c = makeChannel(id, transport, 7, u"X");
    std::string bytes = recordBytes(c);
    object_delete(c);
    return bytes;
  }

  static size_t channelSize() { return 36 + 2 + 2 * 7 + 2 * 8; }  // "Channel", two tracks
};

std::string said(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(DataSafetyTest, ARestoreWithOneBadMemberLeavesEveryFileByteIdentical) {
  saveDatabase();
  std::string transports = read("data/Transport.dat"), channels = read("data/Channel.dat");
  struct Case {
    const char* what;
    std::string member, bytes;
  } cases[] = {
      {"channel file of an unknown version", "Channel.dat", header(7) + channels.substr(16)},
      {"channel naming a transport the archive lacks", "Channel.dat", header(1) + channelRecord(3001, 4711)},
      {"channel with id 0", "Channel.dat", header(1) + channelRecord(0, 1001)},
      {"favourite group 9", "Favourites.dat", read("data/Favourites.dat").replace(16 + 4, 1, "\x09")},
      {"transport record cut short", "Transport.dat", transports.substr(0, transports.size() - 5)},
      {"bytes after the last channel", "Channel.dat", channels + "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> members = {
        {"Transport.dat", transports}, {"Channel.dat", channels}, {"Favourites.dat", read("data/Favourites.dat")}};
    for (auto& m : members)
      if (m.first == c.member) m.second = c.bytes;
    writeArchive("data/backup.zip", members);
    auto before = snapshot();
    EXPECT_EQ(databaseRestoreAll("data/backup.zip"), 0);
    EXPECT_EQ(databaseLoadDefaults("data/backup.zip"), 0);
    EXPECT_EQ(repositoryRestore("data/backup.zip", "Channel"), c.member == "Channel.dat" ? 0 : 1);
    std::filesystem::remove(root() / "data/backup.zip");
    before.erase("backup.zip");
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(Records<Channel>::count(), kChannels);
  }
  // An archive cut short after its first whole member restores nothing, not even that member.
  writeArchive("data/backup.zip", {{"Transport.dat", transports}, {"Channel.dat", channels}});
  std::string archive = read("data/backup.zip");
  write("data/backup.zip", archive.substr(0, archive.find("PK\3\4", 4)));
  auto before = snapshot();
  EXPECT_EQ(databaseRestoreAll("data/backup.zip"), 0);
  EXPECT_EQ(databaseLoadDefaults("data/backup.zip"), 0);
  EXPECT_EQ(repositoryRestore("data/backup.zip", "Transport"), 0);
  EXPECT_TRUE(snapshot() == before);
  // The sound archive restores.
  write("data/backup.zip", archive);
  EXPECT_EQ(databaseRestoreAll("data/backup.zip"), 1);
  EXPECT_EQ(Records<Channel>::count(), kChannels);
}

TEST_F(DataSafetyTest, ADefaultsLoadKeepsEveryFileItReplaces) {
  saveDatabase();
  std::string channels = read("data/Channel.dat"), timers = read("data/Timer.dat");
  // A damaged satellite file was set aside and started empty: the defaults are needed.
  repositoryCloseAll();
  write("data/Satellite.dat", header(0));
  ASSERT_EQ(databaseDefaultsNeeded(), 1);
  writeArchive("data/default.zip", {{"Satellite.dat", read("data/Satellite.dat")},
                                    {"Transport.dat", read("data/Transport.dat")},
                                    {"Favourites.dat", read("data/Favourites.dat")}});
  ASSERT_EQ(databaseLoadDefaults("data/default.zip"), 1);
  EXPECT_EQ(Records<Channel>::count(), 0);
  EXPECT_EQ(read("data/Channel.dat.old"), channels);
  EXPECT_EQ(read("data/Timer.dat.old"), timers);
  // A second load numbers its copies; the first stay.
  write("data/Channel.dat", channels);
  ASSERT_EQ(databaseLoadDefaults("data/default.zip"), 1);
  EXPECT_EQ(read("data/Channel.dat.old"), channels);
  EXPECT_FALSE(exists("data/Channel.dat.old1")) << "the same bytes are kept once";
  write("data/Channel.dat", channels + channelRecord(3001, 1001));
  ASSERT_EQ(databaseLoadDefaults("data/default.zip"), 1);
  EXPECT_EQ(read("data/Channel.dat.old1"), channels + channelRecord(3001, 1001));

  // Without a free name for a copy nothing is replaced.
  for (int n = 0; n < 10; ++n) write("data/Channel.dat.old" + (n ? std::to_string(n) : ""), "taken");
  write("data/Channel.dat", channels);
  repositoryCloseAll();
  auto before = snapshot();
  EXPECT_EQ(databaseLoadDefaults("data/default.zip"), 0);
  EXPECT_TRUE(snapshot() == before);
}

// One flipped bit in the track count of the third channel: the channel keeps what its bytes say, the
// bytes of its tracks that now look like a record are refused, and every other channel loads.
TEST_F(DataSafetyTest, AFlippedBitNeverInventsChannelsNorDropsTheRest) {
  saveDatabase();
  std::string channels = read("data/Channel.dat");
  std::string flipped = channels;
  size_t third = 16 + 2 * channelSize();
  flipped[third + 26] ^= 0x02;  // bit 1 of the track count (bits 16-23 of the flags word)
  repositoryCloseAll();
  write("data/Channel.dat", flipped);
  std::string out = said([] { Records<Channel>::count(); });
  EXPECT_NE(out.find("data/Channel.dat: a record that cannot be right"), std::string::npos) << out;
  EXPECT_EQ(Records<Channel>::count(), kChannels);
  List* all = Records<Channel>::list();
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    auto* c = static_cast<Channel*>(recordOf(v));
    EXPECT_TRUE(c->serial >= 2001 && c->serial < 2001 + kChannels) << c->serial;
    EXPECT_TRUE(transportById(c->transportId)) << c->serial;
  }
  clearAndDestroy(all);
  object_delete(all);
  EXPECT_EQ(read("data/Channel.dat.bad"), flipped);
  ASSERT_EQ(Records<Channel>::save(), 1);
  EXPECT_EQ(read("data/Channel.dat.bad"), flipped) << "the original stays untouched";

  // Garbage from the middle on: the channels before it stay, nothing is made up from it.
  std::string garbage = channels.substr(0, third);
  for (size_t i = third; i < channels.size(); ++i) garbage.push_back(static_cast<char>(i * 131 + 7));
  repositoryCloseAll();
  write("data/Channel.dat", garbage);
  EXPECT_EQ(Records<Channel>::count(), 2);
}

TEST_F(DataSafetyTest, CopiesAreNumberedAndAFileThatCannotBeKeptIsNeverWrittenOver) {
  for (int n = 0; n < 3; ++n) {
    std::string newer = header(90 + n) + "records of a newer layout";
    write("data/Channel.dat", newer);
    repositoryCloseAll();
    EXPECT_EQ(Records<Channel>::count(), 0);
    EXPECT_EQ(read("data/Channel.dat.bad" + (n ? std::to_string(n) : "")), newer);
    EXPECT_EQ(read("data/Channel.dat"), header(1));
  }
  for (int n = 3; n < 10; ++n) write("data/Channel.dat.bad" + std::to_string(n), "taken");
  std::string last = header(99) + "the last one";
  write("data/Channel.dat", last);
  repositoryCloseAll();
  std::string out = said([] { Records<Channel>::count(); });
  EXPECT_NE(out.find("no copy of it could be kept"), std::string::npos) << out;
  EXPECT_EQ(read("data/Channel.dat"), last) << "no fresh file over it";
  Records<Channel>::add(makeChannel(5, 1, 1, u"New"));
  EXPECT_EQ(Records<Channel>::save(), 0);
  EXPECT_EQ(read("data/Channel.dat"), last);
}

TEST_F(DataSafetyTest, ChannelsMadeInThisRunTakeNewIds) {
  saveDatabase();
  // Made now, its object serial may be any stored id: here the first channel's.
  Channel* made = makeChannel(2001, 1001, 0, u"New");
  EXPECT_EQ(channelAdd(made), 0) << "taken";
  ASSERT_EQ(channelAddNew(made, -1), 1);
  EXPECT_GT(made->serial, 65534u);
  EXPECT_EQ(made->number, kChannels + 1);
  Channel* numbered = makeChannel(2002, 1001, 0, u"LCN");
  ASSERT_EQ(channelAddNew(numbered, 300), 1);
  EXPECT_EQ(numbered->number, 300);
  EXPECT_NE(numbered->serial, made->serial);
  EXPECT_EQ(Records<Channel>::count(), kChannels + 2);
}

TEST_F(DataSafetyTest, AMissingCascadeHookIsReportedOnce) {
  saveDatabase();
  std::string out = said([] {
    transportRemove(transportById(1001).get());
    transportRemove(transportById(1002).get());
  });
  auto countOf = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(countOf("no hook registered to take a removed transport off the live channel lists"), 1u) << out;
  EXPECT_EQ(countOf("no hook registered to remove the timers of a removed channel"), 1u) << out;
  EXPECT_EQ(Records<Channel>::count(), kChannels - 20);
}
