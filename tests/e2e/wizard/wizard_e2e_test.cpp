// The first journey of a new user in the headless receiver, on a factory-fresh root (the shipped
// archives and the stream set, no record file): the wizard from power-on to the first channel, in
// English and in German, its pages dumped and kept as pictures. The channel searches of each
// delivery kind against ffprobe's view of the same streams, and a search that finds nothing leaving
// the channel file byte for byte as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string command(const std::string& line) {
  std::string out;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The services ffprobe lists in a stream with a picture (TV) or with sound only (radio).
struct Services {
  std::set<std::string> tv, radio;
};

Services probe(const fs::path& stream) {
  Services out;
  const std::string text = command(
      "ffprobe -v error -show_entries program=program_id:program_tags=service_name:program_stream=codec_type "
      "-of compact '" +
      stream.string() + "'");
  std::string name;
  bool video = false, audio = false, open = false;
  auto close = [&] {
    if (open && video) out.tv.insert(trimmed(name));
    if (open && !video && audio) out.radio.insert(trimmed(name));
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("program|", 0) == 0) {
      close();
      open = true;
      video = audio = false;
      const size_t tag = line.find("tag:service_name=");
      name = tag == std::string::npos ? "" : line.substr(tag + 17, line.find('|', tag) - tag - 17);
    }
    video |= has(line, "codec_type=video");
    audio |= has(line, "codec_type=audio");
  }
  close();
  return out;
}

// The text the dump gives a shown window of that class ("TV: a, b | radio: c | ...").
std::string windowText(const std::string& dump, const std::string& className) {
  const size_t at = dump.find("\"class\": \"" + className + "\"");
  if (at == std::string::npos) return {};
  const std::string marker = "\"text\": \"";
  const size_t text = dump.find(marker, at);
  if (text == std::string::npos) return {};
  const size_t from = text + marker.size();
  return dump.substr(from, dump.find("\", ", from) - from);
}

// The names of one list of the result text, split at ", ".
std::set<std::string> listed(const std::string& result, const std::string& label) {
  std::set<std::string> names;
  const size_t at = result.find(label + ": ");
  if (at == std::string::npos) return names;
  const size_t from = at + label.size() + 2;
  const std::string list = result.substr(from, result.find(" | ", from) - from);
  for (size_t start = 0; start < list.size();) {
    size_t comma = list.find(", ", start);
    if (comma == std::string::npos) comma = list.size();
    names.insert(trimmed(list.substr(start, comma - start)));
    start = comma + 2;
  }
  return names;
}

class WizardJourney : public RemoteTest {
 protected:
  // The factory-fresh root: the shipped archives and the stream set; no record file.
  void factoryFresh() {
    const fs::path built = fs::path(ORB_BINARY_DIR) / "root";
    for (const char* archive : {"default.zip", "preload.zip"})
      fs::copy_file(built / "data" / archive, root / "data" / archive);
    fs::create_directory_symlink(built / "streams", root / "streams");
  }
  // Runs a script of this folder with `@LANGUAGE@` replaced by the language page's keys.
  int runJourney(const std::string& languageKeys, std::string* output) {
    std::string script = read(fs::path(ORB_SCRIPTS) / "journey.script");
    const std::string marker = "@LANGUAGE@";
    script.replace(script.find(marker), marker.size(), languageKeys);
    std::ofstream(work / "journey.script") << script;
    return run(fs::relative(work / "journey.script", ORB_SCRIPTS).c_str(), output, 120);
  }
  std::string channelFile() const { return read(root / "data/Channel.dat"); }

  // Power-on, standby, wake: the wizard; code, language, time zone, the preset channels; it ends
  // there (this variant, channels stored) and the first channel plays with its bar. In German the
  // language page turns the texts of the pages after it.
  void journey(bool german) {
    factoryFresh();
    std::string output;
    ASSERT_EQ(runJourney(german ? "type KEY_RIGHT" : "", &output), 0) << output;
    EXPECT_TRUE(has(read("code.json"), "\"class\": \"CodeDialog\"")) << read("code.json");
    EXPECT_TRUE(has(read("language.json"), "\"text\": \"step 2\"")) << read("language.json");
    // The pages after the language page speak it; the zone under the cursor is one hour east.
    const std::string zone = read("time-zone.json");
    EXPECT_TRUE(has(zone, german ? "\"text\": \"Zeitzone\"" : "\"text\": \"Time zone\"")) << zone;
    EXPECT_TRUE(has(zone, "\"text\": \"UTC+01:00\"")) << zone;
    EXPECT_TRUE(has(read("preload.json"), "\"class\": \"PreloadChannels\"")) << read("preload.json");
    // The wizard has gone; channel 1 plays and its bar shows.
    const std::string tv = read("tv.json");
    EXPECT_FALSE(has(tv, "\"class\": \"InstallationTutorial\"")) << tv;
    EXPECT_TRUE(has(tv, "\"text\": \"0001 Erstes Testprogramm")) << tv;
    // The preset channels are stored.
    EXPECT_GT(fs::file_size(root / "data/Channel.dat"), 16u);
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "wizard-pictures" / (german ? "ge" : "en");
    fs::create_directories(kept);
    for (const char* name : {"code", "language", "time-zone", "preload", "tv"}) {
      const fs::path picture = work / (std::string(name) + ".png");
      ASSERT_TRUE(fs::exists(picture)) << name;
      fs::copy_file(picture, kept / picture.filename(), fs::copy_options::overwrite_existing);
    }
  }
};

TEST_F(WizardJourney, FromPowerOnToTheFirstChannelInEnglish) { journey(false); }
TEST_F(WizardJourney, FromPowerOnToTheFirstChannelInGerman) { journey(true); }

// A search with no stream to tune finds nothing, even replacing: OK closes it and the channel file
// is the same, byte for byte.
TEST_F(WizardJourney, AFailedSearchLeavesTheChannelFileAsItWas) {
  addBuiltChannelsAndStreams();
  fs::remove(root / "streams");
  const std::string before = channelFile();
  ASSERT_GT(before.size(), 16u);
  std::string output;
  ASSERT_EQ(run("failed_search.script", &output, 180), 0) << output;
  EXPECT_TRUE(has(windowText(read("failed.json"), "ChannelSearchResult"), "TV:  | radio:  |")) << read("failed.json");
  EXPECT_EQ(channelFile(), before);
  const fs::path kept = fs::path(ORB_BINARY_DIR) / "wizard-pictures";
  fs::create_directories(kept);
  fs::copy_file(work / "failed.png", kept / "failed-search.png", fs::copy_options::overwrite_existing);
}

// The searches of each kind on an empty list find every service with a picture or sound that ffprobe
// lists in the streams of that kind (cable and terrestrial on a second input of that type).
TEST_F(WizardJourney, SearchesFindWhatFfprobeLists) {
  addBuiltChannelsAndStreams();
  fs::remove(root / "data/Channel.dat");
  std::string output;
  ASSERT_EQ(run("searches.script", &output, 900, "--inputs 1,2"), 0) << output;
  ASSERT_EQ(run("terrestrial.script", &output, 900, "--inputs 1,4"), 0) << output;
  const fs::path streams = fs::path(ORB_BINARY_DIR) / "root/streams";
  const std::map<std::string, std::vector<std::string>> kinds = {
      {"satellite", {"sat"}}, {"cable", {"cab"}}, {"terrestrial", {"ter"}}};
  const fs::path kept = fs::path(ORB_BINARY_DIR) / "wizard-pictures";
  fs::create_directories(kept);
  for (const auto& [kind, folders] : kinds) {
    SCOPED_TRACE(kind);
    const std::string result = windowText(read(kind + ".json"), "ChannelSearchResult");
    ASSERT_FALSE(result.empty()) << read(kind + ".json");
    const std::set<std::string> tv = listed(result, "TV"), radio = listed(result, "radio");
    size_t checked = 0;
    for (const std::string& folder : folders)
      for (const auto& entry : fs::directory_iterator(streams / folder)) {
        if (entry.path().extension() != ".ts") continue;
        const Services expected = probe(entry.path());
        // A service with a picture is a TV channel; one with sound only is found too, as radio unless
        // its service type says TV (a service without a PMT: ffprobe guesses its streams).
        for (const std::string& name : expected.tv) EXPECT_TRUE(tv.count(name)) << name << " (TV) in " << result;
        for (const std::string& name : expected.radio)
          EXPECT_TRUE(radio.count(name) || tv.count(name)) << name << " (radio) in " << result;
        checked += expected.tv.size() + expected.radio.size();
      }
    EXPECT_GT(checked, 0u);
    fs::copy_file(work / (kind + ".png"), kept / (kind + "-search.png"), fs::copy_options::overwrite_existing);
  }
}

// The search windows in each language: the satellite search on the satellite row shows the keys of
// the row and the selection keys; the cable search (on a cable input) its own. Pictures kept.
TEST_F(WizardJourney, SearchWindowsShowTheirKeys) {
  struct Case {
    uint16_t language;
    const char* name;
    const char *satelliteHelp, *cableHelp;
  } cases[] = {
      {0, "en", "Change Search Close | Select Transponders", "Change Search Close"},
      {1, "ge", "\u00C4ndern Suchen Schlie\u00DFen | Ausw\u00E4hlen Transponder", "\u00C4ndern Suchen Schlie\u00DFen"},
  };
  const fs::path kept = fs::path(ORB_BINARY_DIR) / "wizard-pictures";
  fs::create_directories(kept);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root / "streams");  // the link of the case before
    addBuiltChannelsAndStreams();
    saveMenuLanguage(root, c.language);
    std::string output;
    ASSERT_EQ(run("search_modes.script", &output, 120, "--inputs 1,2"), 0) << output;
    EXPECT_TRUE(has(read("satellite-modes.json"), std::string("\"text\": \"") + c.satelliteHelp + "\""))
        << read("satellite-modes.json");
    EXPECT_TRUE(has(read("cable-modes.json"), std::string("\"text\": \"") + c.cableHelp + "\""))
        << read("cable-modes.json");
    for (const char* picture : {"satellite-modes", "cable-modes"})
      fs::copy_file(work / (std::string(picture) + ".png"), kept / (std::string(picture) + "-" + c.name + ".png"),
                    fs::copy_options::overwrite_existing);
  }
}

}  // namespace
