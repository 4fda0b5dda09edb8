// The manager's software-update paths with the software-update screens registered: the USB check and
// a module's download header open the progress dialog, whose task runs for real; the start-up check
// opens it on wake, and the start-up end waits for it and for any question on screen.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/osd/osd_jobs.h"
#include "app/update/ota_job.h"
#include "app/update/ota_progress.h"
#include "app/update/update_register.h"
#include "gui/core/event_delivery.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/windows_text.h"
#include "host/root.h"
#include "runtime/input/input.h"
#include "runtime/pool.h"
#include "runtime/process.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "unit/osd/osd_fixture.h"

namespace {

class OsdUpdate : public OsdTest {
 protected:
  void SetUp() override {
    update_register();
    // The transports' repository, which the broadcast check opens and the process keeps open, opened
    // before the pools are counted, in the working folder: empty, so the check finds no transport.
    transportById(0);
    updateBefore = pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse;
    OsdTest::SetUp();
    // The tests change the update method in the build's root, put back afterwards; a build without
    // a root (no resource tools) gets its data folder for the time of the test.
    const std::filesystem::path data = std::filesystem::path(host_mapPath("data/Configuration.dat")).parent_path();
    if (!std::filesystem::exists(data)) {
      std::filesystem::create_directories(data);
      madeRoot = data.parent_path();
    }
    saved = configCopy();
  }
  void TearDown() override {
    if (saved) {
      EXPECT_EQ(configStore(saved), 1);
    }
    object_delete(saved);
    OsdTest::TearDown();
    if (!madeRoot.empty()) std::filesystem::remove_all(madeRoot);
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse, updateBefore);
  }
  // Under the toolkit lock: the start-up wait task reads the Desktop's windows meanwhile.
  std::string top() {
    GuiLockGuard lock;
    Widget* w = desktopTopWindow(desktop);
    return w ? class_name(w->classId) : "";
  }
  std::string topText() {
    GuiLockGuard lock;
    Widget* w = desktopTopWindow(desktop);
    return w ? w->shownText() : "";
  }
  // Runs the event manager until `done` holds (the update task and the start-up wait run in real
  // time); false when it never does.
  bool runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); i++) {
      cycles(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  static std::string text(int32_t id) { return windowsUtf8(resString(id)); }

  int64_t updateBefore = 0;
  Configuration* saved = nullptr;
  std::filesystem::path madeRoot;
};

TEST_F(OsdUpdate, TheUsbCheckAndAModuleHeaderOpenTheProgressDialog) {
  const uint8_t header[kModuleHeaderSize] = {0x4D, 0x01};
  const struct {
    const char* name;
    int64_t nextTimer;
    bool moduleHeader;  // else the USB check (event kind 26)
    int32_t message;    // 0: nothing opens
  } cases[] = {
      // No package file on the USB store.
      {"the USB check", -1, false, STR_UPDATE_NOT_RECEIVED},
      {"the USB check, a timer far off", 600, false, STR_UPDATE_NOT_RECEIVED},
      {"the USB check, a timer due soon", 299, false, 0},
      {"a module's header", -1, true, STR_UPDATE_MODULE_OFFER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recordingDouble().nextTimer = c.nextTimer;
    if (c.moduleHeader)
      osdPostUpdateHeader(header);
    else
      post(kAppSoftwareCheck);
    cycles(1);
    if (!c.message) {
      EXPECT_EQ(top(), "OSDManager");
      continue;
    }
    EXPECT_EQ(top(), "OTAProgressDialog");
    ASSERT_TRUE(runUntil([&] { return top() != "OTAProgressDialog"; }));
    EXPECT_EQ(top(), "MessagePrompt");
    EXPECT_EQ(topText(), text(c.message));
    press(kKeyOk);
    cycles(1);
    EXPECT_EQ(top(), "OSDManager");
  }
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse, updateBefore);
}

// Woken, the manager runs the start-up check (the broadcast is the configured method); the channel
// comes on air (here: the notice that there is none) only once the check and the question on screen
// have gone. With another method configured nothing is checked.
TEST_F(OsdUpdate, TheStartUpEndWaitsForTheCheckAndTheQuestion) {
  for (const bool broadcast : {true, false}) {
    SCOPED_TRACE(broadcast ? "broadcast" : "USB");
    Configuration* c = configCopy();
    c->update.mode = broadcast ? kOtaBroadcast : kOtaUsbDownload;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
    power_setOn(0);
    post(kEventStandbyEntered);
    cycles(1);
    osdJobsDrain();  // the tuners stop on the jobs' task
    power_setOn(1);
    Prompt* question = promptYesNo(u"?", nullptr, nullptr);
    ASSERT_NE(question, nullptr);
    desktopShowAndFocus(desktop, question);
    post(kEventStandbyLeft);
    cycles(1);
    // The check's progress opens beneath the question, which keeps the keys.
    EXPECT_EQ(top(), "Prompt");
    bool progress = false;
    for (uint32_t serial : containerChildSerials(desktop))
      if (auto* w = object_as<Widget>(live_find(serial)))
        progress |= object_isA(w, OTAProgressDialog::kClassId) && widgetIsShown(w);
    EXPECT_EQ(progress, broadcast);
    // No update transport in this database: the check ends without a word.
    ASSERT_TRUE(runUntil([&] { return top() == "Prompt"; }));
    cycles(5);
    EXPECT_EQ(noticeShownCode(m->notices), -1);
    {
      GuiLockGuard lock;  // the wait task is reading the Desktop
      widgetDestroy(question);
    }
    EXPECT_FALSE(osdStartupFinished());
    ASSERT_TRUE(runUntil([&] { return noticeShownCode(m->notices) == kNoticeNoChannel; }));
    EXPECT_TRUE(osdStartupFinished());
    osdHideNotice(m);
  }
}

// Standby while the start-up waits: when the wait ends the channel is not put on air in standby.
TEST_F(OsdUpdate, AWaitThatEndsInStandbyStartsNothing) {
  Configuration* c = configCopy();
  c->update.mode = kOtaUsbDownload;  // no check at start-up
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  const int tasksBefore = process_liveCount();
  Prompt* question = promptYesNo(u"?", nullptr, nullptr);
  ASSERT_NE(question, nullptr);
  const uint32_t serial = question->serial;
  desktopShowAndFocus(desktop, question);
  post(kEventStandbyLeft);
  cycles(1);
  EXPECT_FALSE(osdStartupFinished());
  power_setOn(0);
  post(kEventStandbyEntered);
  cycles(1);
  osdJobsDrain();  // the tuners stop on the jobs' task
  {
    GuiLockGuard lock;  // the wait task is reading the Desktop
    if (live_find(serial)) widgetDestroy(question);
  }
  ASSERT_TRUE(runUntil([&] { return process_liveCount() == tasksBefore; }));  // the wait task has posted
  cycles(2);
  EXPECT_FALSE(osdStartupFinished());
}

}  // namespace
