// The channel bar after a tune shows the channel and the present and following events that si_dump
// decodes from the same stream; the channel list previews the channel under its cursor and EXIT
// returns to the first; the volume display shows and hides. The screens are also kept as pictures
// in English and German.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The text of the first "key": "value" after `from`, its escapes decoded; empty when missing.
std::string valueAfter(const std::string& json, size_t from, const std::string& key) {
  const std::string marker = "\"" + key + "\": \"";
  const size_t at = json.find(marker, from);
  if (at == std::string::npos) return {};
  std::string out;
  for (size_t i = at + marker.size(); i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      out += json[i];
      continue;
    }
    const char e = json[++i];
    if (e != 'u' || i + 4 >= json.size()) {
      out += e == 'n' ? '\n' : e;
      continue;
    }
    uint32_t c = uint32_t(std::stoul(json.substr(i + 1, 4), nullptr, 16));
    i += 4;
    if (c >= 0xD800 && c < 0xDC00 && json.compare(i + 1, 2, "\\u") == 0) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(std::stoul(json.substr(i + 3, 4), nullptr, 16)) - 0xDC00);
      i += 6;
    }
    appendUtf8(out, c);
  }
  return out;
}

// The event ids of the service's present/following table (0x4E), in order.
std::vector<std::string> presentFollowingIds(const std::string& dump, int service) {
  std::vector<std::string> ids;
  size_t at = dump.find("{\"table_id\": 78, \"service_id\": " + std::to_string(service) + ",");
  for (int i = 0; at != std::string::npos && i < 2; ++i) {
    at = dump.find("\"event_id\": ", at);
    if (at == std::string::npos) break;
    at += 12;
    ids.push_back(dump.substr(at, dump.find_first_of(",}", at) - at));
  }
  return ids;
}

std::string titleOf(const std::string& dump, int service, const std::string& eventId) {
  const size_t events = dump.find("\n  \"events\": [");
  const size_t at = dump.find("\"service_id\": " + std::to_string(service) + ", ", events);
  const size_t event = dump.find("\"event_id\": " + eventId + ", ", at);
  return event == std::string::npos ? std::string() : valueAfter(dump, event, "title");
}

std::string siDump(const fs::path& stream) {
  const std::string command = "'" ORB_SI_DUMP "' --events --seconds 10 --file '" + stream.string() + "' 2>/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

class ChannelBarJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
};

TEST_F(ChannelBarJourney, BarListAndVolumeOnTheStreamSet) {
  std::string output;
  ASSERT_EQ(run("journey.script", &output), 0) << output;

  const std::string si = siDump(root / "streams/sat/astra_10744.ts");
  const std::vector<std::string> ids = presentFollowingIds(si, 257);
  ASSERT_EQ(ids.size(), 2u) << si.substr(0, 2000);
  const std::string present = titleOf(si, 257, ids[0]), following = titleOf(si, 257, ids[1]);
  ASSERT_FALSE(present.empty());
  ASSERT_FALSE(following.empty());
  const std::string first = read("present.json");
  EXPECT_NE(first.find("\"text\": \"0001 Erstes Testprogramm | "), std::string::npos) << first;
  EXPECT_NE(first.find("; " + present + " | "), std::string::npos) << present << "\n" << first;
  EXPECT_NE(read("following.json").find("; " + following + " | "), std::string::npos) << following;

  // The list previewed channel 3 and still remembers channel 1, which EXIT put back on air.
  const std::string preview = read("preview.json");
  EXPECT_NE(preview.find("\"number\": 3,"), std::string::npos) << preview;
  EXPECT_NE(preview.find("\"list\": {\"original\": "), std::string::npos) << preview;
  EXPECT_NE(read("volume.json").find("\"volume\": {\"shown\": 1, \"text\": \"volume 12/64\"}"), std::string::npos)
      << read("volume.json");
}

// The pictures of every screen, in English and in German (kept in the build's folder for review).
TEST_F(ChannelBarJourney, PicturesInEnglishAndGerman) {
  for (uint16_t language : {0, 1}) {
    // Each run starts as the first one did: on channel 1 with the stored volume of a first start.
    if (language) saveMenuLanguage(root, language), fs::remove(root / "data/Tunning.dat");
    std::string output;
    ASSERT_EQ(run("shots.script", &output), 0) << output;
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "channelbar-pictures" / (language ? "ge" : "en");
    fs::create_directories(kept);
    for (const char* name : {"bar1", "bar2", "bar2-extended", "bar3", "bar4", "volume", "signal", "list"}) {
      const fs::path picture = work / (std::string(name) + ".png");
      ASSERT_TRUE(fs::exists(picture)) << name;
      fs::copy_file(picture, kept / picture.filename(), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
