// The toolkit's windows in the headless receiver, driven by the scripted remote: what each answers,
// where the focus is and what it shows after each step, the pictures of each (compared with reviewed
// copies; ORB_UPDATE_GOLDEN=1 writes them afresh for review), and the screen given back exactly when
// each closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

Image* decode(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return bytes.empty() ? nullptr : image_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Pixels whose colour differs by more than `tolerance` in some channel; -1 when unreadable or of
// another size.
long differing(const fs::path& a, const fs::path& b, int tolerance) {
  Image* first = decode(a);
  Image* second = decode(b);
  long count = -1;
  if (first && second && first->width == second->width && first->height == second->height) {
    count = 0;
    for (size_t i = 0; i < size_t(first->width) * size_t(first->height); i++) {
      const uint32_t p = first->surface->pixels[i], q = second->surface->pixels[i];
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance) {
          count++;
          break;
        }
    }
  }
  image_free(first);
  image_free(second);
  return count;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a run shows in one menu language and skin.
struct Language {
  uint16_t index;
  const char* options;  // the skin
  const char* menuHelp;
  const char* comboHelp;
  const char* date;
  // The bundle's texts of the entries the script names by their string ids.
  const char* settings;
  const char* vertical;
  const char* promptEnd;
  const char* timeTitle;
  const char* suffix;  // of the reviewed pictures
  const char* name;    // of the test
};

// The test's name stands for its case in listings.
void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }

class Windows : public RemoteTest, public ::testing::WithParamInterface<Language> {
 protected:
  void checkRun(const Language& l) {
    saveMenuLanguage(root, l.index);
    std::string output;
    // The toolkit's windows alone, compared with reviewed pictures: without the application's screens.
    ASSERT_EQ(run("windows.script", &output, 60, (std::string("--no-root ") + l.options).c_str()), 0) << output;

    // What each window answered.
    for (const std::string& line :
         {std::string("[test-gui] menu activated 5 value 6"), std::string("[test-gui] list activated 17 value 117"),
          std::string("[test-gui] combo ") + l.vertical + " value 1", std::string("[test-gui] prompt answered 27"),
          std::string("[test-gui] prompt answered 0"),
          std::string("[test-gui] time dialog answered 1: 2027-12-24 20:15:00"),
          std::string("[test-gui] channel 12 selected"), std::string("[test-gui] channel 250 selected")})
      EXPECT_TRUE(has(output, line)) << line << "\n" << output;
    EXPECT_FALSE(has(output, "[test-gui] combo English")) << output;  // EXIT chose nothing

    // The focus and texts the dumps show.
    const std::string menu = read("menu_settings.json");
    EXPECT_TRUE(has(menu, "\"class\": \"Menu\"")) << menu;
    EXPECT_TRUE(has(menu, std::string("\"focus\": true, \"text\": \"") + l.settings + "\"")) << menu;
    EXPECT_TRUE(has(menu, std::string("\"text\": \"") + l.menuHelp)) << menu;
    const std::string combo = read("combo_open.json");
    EXPECT_TRUE(has(combo, "\"class\": \"Dialog\"")) << combo;
    EXPECT_TRUE(has(combo, "\"focus\": true, \"text\": \"Horizontal\"")) << combo;
    EXPECT_TRUE(has(combo, l.comboHelp)) << combo;
    const std::string after = read("combo_after.json");
    EXPECT_FALSE(has(after, "\"class\": \"Dialog\"")) << after;
    EXPECT_TRUE(has(after, "\"focus\": true, \"text\": \"English\"")) << after;
    EXPECT_TRUE(has(after, std::string("\"text\": \"") + l.vertical + "\"")) << after;
    const std::string prompt = read("prompt_timeout.json");
    EXPECT_TRUE(has(prompt, "\"class\": \"MessagePrompt\"")) << prompt;
    EXPECT_TRUE(has(prompt, l.promptEnd)) << prompt;
    const std::string time = read("time.json");
    EXPECT_TRUE(has(time, std::string("\"text\": \"") + l.date + "\"")) << time;
    EXPECT_TRUE(has(time, std::string("\"text\": \"") + l.timeTitle + "\"")) << time;
    EXPECT_TRUE(has(time, "\"focus\": true, \"text\": \"2\"")) << time;
    const std::string digits = read("digit_1.json");
    EXPECT_TRUE(has(digits, "\"class\": \"DigitBar\", \"serial\"")) << digits;
    EXPECT_TRUE(has(digits, "\"text\": \"1\"")) << digits;

    // Closing each window gives the screen back exactly as it was before it opened.
    for (const char* closed : {"menu_closed.png", "list_closed.png", "combo_closed.png", "prompt_timeout_gone.png",
                               "prompt_ok_gone.png", "time_closed.png", "digit_closed.png"})
      EXPECT_EQ(differing(work / "base.png", work / closed, 0), 0) << closed;
    // So does closing a combo's pop-up, with the focus where it was.
    EXPECT_EQ(differing(work / "combo_second.png", work / "combo_second_again.png", 0), 0);

    // The reviewed pictures.
    const bool update = std::getenv("ORB_UPDATE_GOLDEN") && std::string(std::getenv("ORB_UPDATE_GOLDEN")) == "1";
    for (const char* shot :
         {"menu.png", "menu_moved.png", "list.png", "list_moved.png", "combo_open.png", "combo_chosen.png",
          "prompt_timeout.png", "prompt_ok.png", "time_edited.png", "digit_12.png"}) {
      const std::string name = fs::path(shot).stem().string() + l.suffix + ".png";
      const fs::path golden = fs::path(ORB_SCRIPTS) / "golden" / name;
      if (update) fs::copy_file(work / shot, golden, fs::copy_options::overwrite_existing);
      if (!fs::exists(golden)) ADD_FAILURE() << golden << " has not been reviewed yet";
      // Anti-aliased text edges may shift by a shade between builds: a small tolerance.
      EXPECT_EQ(differing(golden, work / shot, 8), 0) << shot << ": compare with " << golden;
    }
  }
};

// Each window in English and in German, in the dark default skin and the light one: every text a
// window shows comes from the menu language.
TEST_P(Windows, MenuComboPromptsTimeDialogAndDigitBar) { checkRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Languages, Windows,
    ::testing::Values(Language{0, "", "Select | Confirm\"", "Select | Confirm | Cancel", "24-Dec-2027",
                               "System settings", "Vertical", "start it now?", "Time and date", "", "English"},
                      Language{1, "", "Auswahl | Best", " | Abbrechen", "24.Dez.2027", "Systemeinstellungen",
                               "Vertikal", "jetzt starten?", "Uhrzeit und Datum", "_ge", "German"},
                      Language{0, "--skin 1", "Select | Confirm\"", "Select | Confirm | Cancel", "24-Dec-2027",
                               "System settings", "Vertical", "start it now?", "Time and date", "_light",
                               "EnglishLight"},
                      Language{1, "--skin 1", "Auswahl | Best", " | Abbrechen", "24.Dez.2027", "Systemeinstellungen",
                               "Vertikal", "jetzt starten?", "Uhrzeit und Datum", "_light_ge", "GermanLight"}),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
