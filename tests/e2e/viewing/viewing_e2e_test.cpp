// Watching TV from the remote on the stream set: each of ten zaps shows the channel on air in the
// channel bar with the present and following events that si_dump decodes from that channel's stream;
// a typed number tunes its channel; OK opens the channel list; volume and mute show and hide; a
// recording plays back and the DVR keys pause, wind on, open the jump window and stop it. The screens
// are also kept as pictures in English and German.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/menu_language.h"
#include "support/remote_test.h"
#include "support/si_events.h"

namespace {

using namespace si_events;
namespace fs = std::filesystem;

// The number after "key": in the JSON from `from` on; -1 when missing.
long long numberAfter(const std::string& json, size_t from, const std::string& key) {
  const std::string marker = "\"" + key + "\": ";
  const size_t at = json.find(marker, from);
  if (at == std::string::npos) return -1;
  return std::stoll(json.substr(at + marker.size(), 20));
}

// The event title the bar holds ("now" or "next"); empty for null.
std::string barTitle(const std::string& dump, const std::string& key) {
  const size_t bar = dump.find("\"bar\": {");
  const size_t at = dump.find("\"" + key + "\": ", bar);
  if (bar == std::string::npos || at == std::string::npos || dump.compare(at + key.size() + 4, 4, "null") == 0)
    return {};
  return valueAfter(dump, at, key);
}

// The stream file the main input receives, as a path under the receiver root.
fs::path mainStream(const std::string& dump, const fs::path& root) {
  const size_t tv = dump.find("\"tv\": {");
  const long long input = numberAfter(dump, tv, "mainInput");
  size_t at = dump.find("\"paths\": [", tv);
  for (long long i = 0; i <= input && at != std::string::npos; ++i) at = dump.find("\"file\": ", at + 1);
  std::string file = valueAfter(dump, at, "file");
  for (char& c : file)
    if (c == '\\') c = '/';
  const size_t streams = file.find("streams/");
  return streams == std::string::npos ? fs::path() : root / file.substr(streams);
}

class ViewingJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
};

TEST_F(ViewingJourney, ZapTypeListVolumeAndPlayback) {
  std::string output;
  ASSERT_EQ(run("journey.script", &output, 240), 0) << output;

  std::map<fs::path, std::string> decoded;  // si_dump's output by stream file
  for (int zap = 1; zap <= 10; ++zap) {
    const std::string dump = read("zap" + std::to_string(zap) + ".json");
    const size_t channel = dump.find("\"channel\": {\"id\": ");
    ASSERT_NE(channel, std::string::npos) << dump;
    EXPECT_EQ(numberAfter(dump, channel, "number"), zap + 1) << dump;
    const std::string name = valueAfter(dump, channel, "name");
    const int service = int(numberAfter(dump, channel, "serviceId"));
    // The bar names the channel on air.
    EXPECT_EQ(numberAfter(dump, dump.find("\"bar\": {"), "channel"), numberAfter(dump, channel, "id")) << dump;
    const fs::path stream = mainStream(dump, root);
    ASSERT_FALSE(stream.empty()) << dump;
    if (!decoded.count(stream)) decoded[stream] = siDump(stream);
    const std::string& si = decoded[stream];
    const std::vector<std::string> ids = presentFollowingIds(si, service);
    const std::string now = ids.size() > 0 ? titleOf(si, service, ids[0]) : "";
    const std::string next = ids.size() > 1 ? titleOf(si, service, ids[1]) : "";
    EXPECT_EQ(barTitle(dump, "now"), now) << "zap " << zap << " " << name << " " << stream;
    EXPECT_EQ(barTitle(dump, "next"), next) << "zap " << zap << " " << name << " " << stream;
  }

  const std::string typed = read("typed.json");
  EXPECT_NE(typed.find("\"number\": 12,"), std::string::npos) << typed;
  EXPECT_NE(read("list.json").find("\"list\": {\"original\": "), std::string::npos) << read("list.json");
  EXPECT_NE(read("volume.json").find("\"volume\": {\"shown\": 1, \"text\": \"volume 42/64\"}"), std::string::npos)
      << read("volume.json");
  // The DVR keys: pause (indicator 2), wind on (indicator 11), the jump window, stop back to TV.
  EXPECT_NE(read("paused.json").find("\"indicator\": {\"code\": 2,"), std::string::npos) << read("paused.json");
  EXPECT_NE(read("forward.json").find("\"indicator\": {\"code\": 11,"), std::string::npos) << read("forward.json");
  EXPECT_NE(read("jump.json").find("\"jump\": {\"shown\": 1,"), std::string::npos) << read("jump.json");
  EXPECT_NE(read("stopped.json").find("\"state\": 0,"), std::string::npos) << read("stopped.json");
}

// Channel 28's present event links to channel 24: the bar shows the mark naming it, and the red key
// puts it on air.
TEST_F(ViewingJourney, TheRedKeyTunesTheLinkedService) {
  std::string output;
  ASSERT_EQ(run("linked.script", &output, 120), 0) << output;
  const std::string mark = read("mark.json");
  EXPECT_NE(mark.find("\"linkMark\": \"Linked service: Euro Languages\""), std::string::npos) << mark;
  const std::string linked = read("linked.json");
  const size_t channel = linked.find("\"channel\": {\"id\": ");
  ASSERT_NE(channel, std::string::npos) << linked;
  EXPECT_EQ(numberAfter(linked, channel, "number"), 24) << linked;
  EXPECT_EQ(valueAfter(linked, channel, "name"), "Euro Languages") << linked;
  const fs::path kept = fs::path(ORB_BINARY_DIR) / "viewing-pictures" / "en";
  fs::create_directories(kept);
  fs::copy_file(work / "link-mark.png", kept / "link-mark.png", fs::copy_options::overwrite_existing);
}

// Teletext pages from the stream: the page typed, a page searched, a colour link; the teletext memory
// is given back when teletext ends, by EXIT or by standby.
TEST_F(ViewingJourney, TeletextShowsTypedPagesAndFollowsLinks) {
  std::string output;
  ASSERT_EQ(run("teletext.script", &output, 120), 0) << output;
  const auto teletextBytes = [&](const char* dump) {
    const std::string d = read(dump);
    return numberAfter(d, d.find("\"TELETEXT\": "), "inUse");
  };
  EXPECT_GE(teletextBytes("before.json"), 0);
  EXPECT_EQ(teletextBytes("after.json"), teletextBytes("before.json"));
  EXPECT_EQ(teletextBytes("after-standby.json"), teletextBytes("before.json"));
  const fs::path kept = fs::path(ORB_BINARY_DIR) / "viewing-pictures" / "en";
  fs::create_directories(kept);
  for (const char* name : {"ttx-100.png", "ttx-searching.png"})
    fs::copy_file(work / name, kept / name, fs::copy_options::overwrite_existing);
}

// The mosaic service lists the services of its cells in its bar; the second is put on air from it.
TEST_F(ViewingJourney, TheMosaicServiceListsItsCellsAndOkTunesOne) {
  std::string output;
  ASSERT_EQ(run("mosaic.script", &output, 60), 0) << output;
  const std::string mosaic = read("mosaic.json");
  EXPECT_NE(mosaic.find("\"mosaic\": 1, \"cells\": 4, \"cellCursor\": 0"), std::string::npos) << mosaic;
  EXPECT_NE(mosaic.find("> 0001 Erstes Testprogramm"), std::string::npos) << mosaic;
  EXPECT_NE(mosaic.find("0002 HD Test"), std::string::npos) << mosaic;
  const std::string cell = read("cell.json");
  const size_t channel = cell.find("\"channel\": {\"id\": ");
  ASSERT_NE(channel, std::string::npos) << cell;
  EXPECT_EQ(valueAfter(cell, channel, "name"), "HD Test") << cell;
  EXPECT_NE(cell.find("\"mosaic\": 0,"), std::string::npos) << cell;
}

// Choosing the second of channel 1's two subtitle tracks starts the subtitles on it, as SUBTITLE starts
// a channel's only track: its page shows over the picture. SUBTITLE stops them again, the subtitle
// screen goes and the subtitle memory is given back. In English and German (the indicator's text).
TEST_F(ViewingJourney, ChoosingASubtitleTrackStartsTheSubtitles) {
  for (uint16_t language : {0, 1}) {
    if (language) saveMenuLanguage(root, language), fs::remove(root / "data/Tunning.dat");
    std::string output;
    ASSERT_EQ(run("subtitles.script", &output, 90), 0) << output;
    const std::string before = read("before.json"), chosen = read("chosen.json"), off = read("off.json");
    EXPECT_NE(chosen.find("\"subtitleTracks\": 2, \"subtitleTrack\": 2,"), std::string::npos) << chosen;
    EXPECT_NE(chosen.find("\"dvbSubtitles\": 1,"), std::string::npos) << chosen;
    EXPECT_NE(off.find("\"dvbSubtitles\": 0,"), std::string::npos) << off;
    const auto subtitleBytes = [](const std::string& d) { return numberAfter(d, d.find("\"TELETEXT\": "), "inUse"); };
    EXPECT_GT(subtitleBytes(chosen), subtitleBytes(before));
    EXPECT_EQ(subtitleBytes(off), subtitleBytes(before));
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "viewing-pictures" / (language ? "ge" : "en");
    fs::create_directories(kept);
    fs::copy_file(work / "subtitles-second.png", kept / "subtitles-second.png", fs::copy_options::overwrite_existing);
  }
}

// The digit bar, the record key's prompts, the paused status box, the jump window, the zoom, the mosaic
// and the mosaic service's bar, in English and in German.
TEST_F(ViewingJourney, PicturesInEnglishAndGerman) {
  for (uint16_t language : {0, 1}) {
    if (language) saveMenuLanguage(root, language), fs::remove(root / "data/Tunning.dat");
    std::string output;
    ASSERT_EQ(run("shots.script", &output, 120), 0) << output;
    // The jump window is in its picture.
    EXPECT_NE(read("jump.json").find("\"jump\": {\"shown\": 1,"), std::string::npos) << read("jump.json");
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "viewing-pictures" / (language ? "ge" : "en");
    fs::create_directories(kept);
    // Style 4's panel gives way to what plays.
    EXPECT_NE(read("bar4-playback.json").find("\"style\": 4,"), std::string::npos) << read("bar4-playback.json");
    for (const char* name : {"digits", "zap", "record-type", "record-time", "bar-status", "bar-paused", "jump",
                             "bar4-playback", "zoom", "mosaic", "link-mark", "bar-mosaic"}) {
      const fs::path picture = work / (std::string(name) + ".png");
      ASSERT_TRUE(fs::exists(picture)) << name;
      fs::copy_file(picture, kept / picture.filename(), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
