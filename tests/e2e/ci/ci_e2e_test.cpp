// The module's menus in the headless receiver: MENU, the module's item, its main menu, a sub-menu,
// a PIN enquiry answered with digits and the module's close, then the module taken out (its item
// says it does not answer); in English and then in German, the module's own texts staying as it
// sends them, and the second time with the module in the receiver root. Each step's dump shows the
// page, and the module's pool holds nothing but the task's receive buffer after the close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Bytes in use of the module's pool in a dump ("FTA APPLICATION MMI"); -1 when absent.
long long mmiPoolBytes(const std::string& dump) {
  std::smatch m;
  static const std::regex entry(R"re("FTA APPLICATION MMI"[^}]*"inUse": (\d+))re");
  return std::regex_search(dump, m, entry) ? std::stoll(m[1]) : -1;
}

class ModuleMenuJourney : public RemoteTest {
 protected:
  // `rootModule`: a module file is in the receiver root before start-up.
  void journey(const std::string& suffix, const char* itemText, const char* noAnswer, bool rootModule) {
    std::filesystem::copy_file(std::filesystem::path(ORB_SCRIPTS) / "module.txt", work / "module.txt",
                               std::filesystem::copy_options::overwrite_existing);
    std::string output;
    ASSERT_EQ(run("ci.script", &output, 180), 0) << output;
    if (const char* keep = std::getenv("ORB_KEEP_SCREENS")) {
      std::filesystem::create_directories(keep);
      for (const auto& e : std::filesystem::directory_iterator(work))
        if (e.path().extension() == ".png")
          std::filesystem::copy_file(e.path(),
                                     std::filesystem::path(keep) / (e.path().stem().string() + suffix + ".png"),
                                     std::filesystem::copy_options::overwrite_existing);
    }
    const std::string boot = read("boot.json");
    EXPECT_TRUE(has(boot, std::string(R"("linkUp": )") + (rootModule ? "true" : "false"))) << boot;
    EXPECT_TRUE(has(boot, R"("task": true)")) << boot;
    const std::string menu = read("main-menu.json");
    EXPECT_TRUE(has(menu, itemText)) << menu;
    EXPECT_TRUE(has(menu, R"("linkUp": true)")) << menu;

    const std::string main = read("mmi-main.json");
    EXPECT_TRUE(has(main,
                    R"("kind": "menu", "title": "Conditional access", "subtitle": "CI module 1.0", )"
                    R"("bottom": "Select an item and press OK", "items": ["Smart card", "Subscriptions", "Quit"], )"
                    R"("cursor": 0, "shown": true, "focused": true})"))
        << main;
    EXPECT_TRUE(has(main, R"("windowSaved": true)")) << main;
    // The live picture holds while the logo is behind the pages, and goes on after the close.
    EXPECT_TRUE(has(main, R"({"output": 0, "started": 1, "paused": 1,)")) << main;
    EXPECT_TRUE(has(main, R"("received": ["close_mmi", "enter_menu", "display_reply 01 01"])")) << main;

    const std::string subs = read("mmi-subs.json");
    EXPECT_TRUE(has(subs, R"("title": "Subscriptions", "subtitle": null, "bottom": null, )"
                          R"("items": ["Basic package", "Premium package", "Back"])"))
        << subs;

    const std::string pin = read("mmi-pin.json");
    EXPECT_TRUE(has(pin, R"("kind": "enquiry", "title": "Enter your PIN to order")")) << pin;
    EXPECT_TRUE(has(pin, R"("input": "****", "maxLength": 4)")) << pin;

    const std::string after = read("after-close.json");
    EXPECT_TRUE(has(after, R"("page": null)")) << after;
    EXPECT_TRUE(has(after, R"("windowSaved": false)")) << after;
    EXPECT_TRUE(has(after, R"({"output": 0, "started": 1, "paused": 0,)")) << after;
    EXPECT_TRUE(has(after, R"("retiredWindows": 0)")) << after;
    EXPECT_TRUE(has(after, R"("menu_answ 2", "menu_answ 2", "answ 1 1234"])")) << after;
    const std::string message = read("no-answer.json");
    EXPECT_TRUE(has(message, noAnswer)) << message;
    EXPECT_TRUE(has(message, R"("linkUp": false)")) << message;
    // Pages, cells, texts and windows are gone: the pool holds only the task's receive buffer.
    EXPECT_EQ(mmiPoolBytes(after), 1024) << after;
  }
};

TEST_F(ModuleMenuJourney, MenuSubMenuPinAndCloseInEnglishAndGerman) {
  addBuiltChannelsAndStreams();
  saveMenuLanguage(root, 0);
  journey("_en", "Conditional access", "The module does not answer.", false);
  // The second time the module is in the receiver root from the start.
  saveMenuLanguage(root, 1);
  std::filesystem::create_directories(root / "ci");
  std::filesystem::copy_file(std::filesystem::path(ORB_SCRIPTS) / "module.txt", root / "ci/module.txt");
  journey("_ge", "Zugangskontrolle", "Das Modul antwortet nicht.", true);
}

}  // namespace
