// The guide on the twelve-service, eight-day stream: every row of the opened, paged and returned page
// holds exactly the events that si_dump decodes from the same stream for that window; the full text
// of an event; RECORD makes a timer with the configured margins and RECORD again removes it. The
// screens are also kept as pictures in English and German.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

struct Ev {
  long long id = 0, start = 0, duration = 0;
};

// Events of si_dump per service id, with their texts (as si_dump writes them, escapes kept).
struct Dumped {
  std::map<long long, std::vector<Ev>> events;
  std::map<long long, std::string> text, extended;  // by event id of the first guide service
};

long long isoSeconds(const std::string& iso) {
  std::tm tm{};
  tm.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
  tm.tm_mday = std::stoi(iso.substr(8, 2));
  tm.tm_hour = std::stoi(iso.substr(11, 2));
  tm.tm_min = std::stoi(iso.substr(14, 2));
  tm.tm_sec = std::stoi(iso.substr(17, 2));
  return static_cast<long long>(timegm(&tm));
}

Dumped siDump(const fs::path& stream) {
  const std::string command = "'" ORB_SI_DUMP "' --events --seconds 10 --file '" + stream.string() + "' 2>/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) ::pclose(pipe);
  Dumped d;
  static const std::regex event(
      R"re(\{"service_id": (\d+), "transport_stream_id": \d+, "original_network_id": \d+, "event_id": (\d+), "start": "([^"]+)", "duration": (\d+), "title": "(?:[^"\\]|\\.)*", "text": "((?:[^"\\]|\\.)*)", "extended": "((?:[^"\\]|\\.)*)"\})re");
  for (std::sregex_iterator it(out.begin(), out.end(), event), end; it != end; ++it) {
    const long long service = std::stoll((*it)[1]), id = std::stoll((*it)[2]);
    d.events[service].push_back({id, isoSeconds((*it)[3]), std::stoll((*it)[4])});
    d.text[service * 65536 + id] = (*it)[5];
    d.extended[service * 65536 + id] = (*it)[6];
  }
  return d;
}

// The guide section's rows: service id and the event ids shown, in order.
std::vector<std::pair<long long, std::vector<long long>>> guideRows(const std::string& dump, long long* window) {
  std::vector<std::pair<long long, std::vector<long long>>> rows;
  const std::string marker = "\"guide\": {\"open\": true, \"window\": ";
  const size_t at = dump.find(marker);
  if (at == std::string::npos) return rows;
  *window = std::stoll(dump.substr(at + marker.size()));
  const std::string guide = dump.substr(at, dump.find("]}]}", at) - at + 4);
  static const std::regex row(R"re("serviceId": (\d+), "name": "(?:[^"\\]|\\.)*", "events": \[([^\]]*)\])re");
  static const std::regex id(R"re("id": (\d+))re");
  for (std::sregex_iterator it(guide.begin(), guide.end(), row), end; it != end; ++it) {
    std::vector<long long> ids;
    const std::string events = (*it)[2];
    for (std::sregex_iterator e(events.begin(), events.end(), id); e != end; ++e) ids.push_back(std::stoll((*e)[1]));
    rows.push_back({std::stoll((*it)[1]), ids});
  }
  return rows;
}

// What the grid must show of a service in the window starting then: events more than a minute in.
std::vector<long long> expected(const Dumped& d, long long service, long long window) {
  std::vector<Ev> events = d.events.count(service) ? d.events.at(service) : std::vector<Ev>{};
  std::sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) { return a.start < b.start; });
  std::vector<long long> ids;
  for (const Ev& e : events)
    if (e.start < window + 5400 - 60 && e.start + e.duration > window + 60) ids.push_back(e.id);
  return ids;
}

// si_dump's escaped text as UTF-8 (its escapes are single UTF-16 units).
std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    if (text[++i] != 'u' || i + 4 >= text.size()) {
      out += text[i];
      continue;
    }
    const unsigned c = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
    i += 4;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The number after "key": at or after `from` (the guide section unless told otherwise).
long long number(const std::string& json, const std::string& key, size_t from = std::string::npos) {
  if (from == std::string::npos) from = json.find("\"guide\": {");
  const size_t at = from == std::string::npos ? from : json.find("\"" + key + "\": ", from);
  return at == std::string::npos ? -1 : std::stoll(json.substr(at + key.size() + 4));
}

class GuideJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
  void checkRows(const char* file, const Dumped& d) {
    long long window = 0;
    const auto rows = guideRows(read(file), &window);
    ASSERT_FALSE(rows.empty()) << file << "\n" << read(file);
    for (const auto& [service, ids] : rows)
      EXPECT_EQ(ids, expected(d, service, window)) << file << ": service " << service;
  }
};

TEST_F(GuideJourney, RowsMatchTheBroadcastPagingInfoAndRecording) {
  host_setRoot(root.string());
  Configuration* c = configCopy();
  ASSERT_NE(c, nullptr);
  c->marginBefore = 5;
  c->marginAfter = 10;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  repositoryCloseAll();
  host_setRoot(".");

  std::string output;
  ASSERT_EQ(run("journey.script", &output, 180), 0) << output;
  const Dumped d = siDump(root / "streams/sat/astra_12480.ts");
  ASSERT_GE(d.events.size(), 12u);

  // Opened on the half hour it was opened in.
  const std::string open = read("open.json");
  const long long window = number(open, "window");
  EXPECT_EQ(window % 1800, 0);
  const long long now =
      number(open, "now", open.find("\"timers\": {"));  // the receiver's clock at the dump, a few seconds after opening
  EXPECT_LE(window, now);
  EXPECT_LT(now - window, 1800 + 10);
  checkRows("open.json", d);
  EXPECT_EQ(number(read("forward.json"), "window"), window + 32 * 5400);
  checkRows("forward.json", d);
  EXPECT_EQ(number(read("back.json"), "window"), window);
  checkRows("back.json", d);

  // The full text: the short description and the extended one of the selected event.
  const std::string info = read("info.json");
  const size_t selected = info.find("\"selected\": {");
  ASSERT_NE(selected, std::string::npos) << info;
  const long long id = number(info, "id", selected), start = number(info, "start", selected),
                  duration = number(info, "duration", selected);
  const long long service = number(info, "cursorService");
  const std::string text = unescaped(d.text.at(service * 65536 + id));
  const std::string extended = unescaped(d.extended.at(service * 65536 + id));
  ASSERT_FALSE(extended.empty());
  // The dump writes line ends as \u000a.
  std::string needle = text + "\n" + extended.substr(0, 40);
  for (size_t at = needle.find('\n'); at != std::string::npos; at = needle.find('\n', at))
    needle.replace(at, 1, "\\u000a");
  EXPECT_NE(info.find(needle), std::string::npos) << needle << "\n" << info;

  // RECORD: a recording timer of that event with the margins; RECORD again: gone.
  const std::string recorded = read("recorded.json");
  const size_t timer = recorded.find("\"timers\": [{");
  ASSERT_NE(timer, std::string::npos) << recorded;
  EXPECT_EQ(number(recorded, "start", timer), start - 5 * 60) << recorded.substr(timer, 300);
  EXPECT_EQ(number(recorded, "duration", timer), duration + 15 * 60);
  EXPECT_NE(number(recorded, "target", timer), 0);
  EXPECT_NE(read("removed.json").find("\"timers\": []"), std::string::npos);
}

// The pictures of the guide and of an event's text, in English and in German (kept for review).
TEST_F(GuideJourney, PicturesInEnglishAndGerman) {
  for (uint16_t language : {0, 1}) {
    if (language) saveMenuLanguage(root, language), fs::remove(root / "data/Tunning.dat");
    std::string output;
    ASSERT_EQ(run("shots.script", &output, 120), 0) << output;
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "guide-pictures" / (language ? "ge" : "en");
    fs::create_directories(kept);
    for (const char* name : {"guide", "info"}) {
      const fs::path picture = work / (std::string(name) + ".png");
      ASSERT_TRUE(fs::exists(picture)) << name;
      fs::copy_file(picture, kept / picture.filename(), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
