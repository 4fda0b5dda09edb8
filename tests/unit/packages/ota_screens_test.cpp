// The software-update screens on the headless screen over a channel database: the method page starts
// the chosen step in the progress dialog, whose task runs for real; a received package is offered and
// installed (or refused whole), and the other steps end with their message.
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "app/osd/osd_screens.h"
#include "app/update/ota_dialog.h"
#include "app/update/ota_job.h"
#include "app/update/ota_progress.h"
#include "app/update/update_register.h"
#include "devices/update_link/update_link.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/windows/windows_text.h"
#include "pvr/timers/timer_hooks.h"
#include "runtime/pool.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/packages/package_files.h"
#include "unit/packages/package_fixture.h"

namespace {

// What the fake serial link answers: a few steps without outcome, then the block (or for ever none).
struct FakeLink {
  std::vector<uint8_t> answer;
  int waitingSteps = 2;
  bool forever = false;
  std::vector<uint8_t> request;
  int calls = 0;
  // A transfer that holds the task (as a tuning does) until `held` is cleared, at most 5 s.
  std::mutex gateLock;
  std::condition_variable gate;
  bool held = false, inside = false, timedOut = false;
  int holdMs = 5000;
};
FakeLink* g_link = nullptr;

LinkStatus fakeTransfer(const uint8_t* request, int32_t size, LinkProgress progress, void* user, uint8_t** block,
                        int32_t* blockSize) {
  FakeLink& link = *g_link;
  {
    std::unique_lock lock(link.gateLock);
    link.inside = true;
    link.gate.notify_all();
    if (!link.gate.wait_for(lock, std::chrono::milliseconds(link.holdMs), [&link] { return !link.held; }))
      link.timedOut = true;
  }
  link.request.assign(request, request + size);
  if (!progress(user, 10 * ++link.calls)) return kLinkCancelled;
  if (link.forever || link.calls <= link.waitingSteps) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return kLinkWaiting;
  }
  *block = static_cast<uint8_t*>(pool_alloc(POOL_FTA_APPLICATION_UPDATE, int32_t(link.answer.size())));
  std::copy(link.answer.begin(), link.answer.end(), *block);
  *blockSize = int32_t(link.answer.size());
  return kLinkDone;
}

// The job's release, noted: the task ends its part there.
struct Released {
  std::mutex lock;
  std::condition_variable told;
  bool released = false;
  void (*release)(OtaJob*) = nullptr;
} g_released;

void noteRelease(OtaJob* job) {
  g_released.release(job);
  std::lock_guard lock(g_released.lock);
  g_released.released = true;
  g_released.told.notify_all();
}

class OtaScreens : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    update_register();
    inUse = pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse;
  }
  void TearDown() override {
    otaAllowLeaving();  // a test that stopped leaving
    updateLink_set(nullptr);
    g_link = nullptr;
    PackageTest::TearDown();
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse, inUse);
  }
  // Opens the method page from the system settings' item, picks the method and starts it.
  void start(int32_t mode) {
    ASSERT_NE(osdOpenScreen(OTADialog::kClassId), nullptr);
    ASSERT_EQ(top(), "OTADialog");
    const auto& methods = otaMethods();
    auto indexOf = [&](int32_t value) {
      size_t i = 0;
      while (i < methods.size() && methods[i].value != value) i++;
      return i;
    };
    const size_t index = indexOf(mode), shown = indexOf(int32_t(configGet()->update.mode));
    ASSERT_LT(index, methods.size());
    ASSERT_LT(shown, methods.size());
    for (size_t i = 0; i < (index + methods.size() - shown) % methods.size(); i++) keys({kKeyRight});
    keys({kKeyOk});
    EXPECT_EQ(configGet()->update.mode, uint32_t(mode));
  }
  // Runs the event manager until the progress dialog has gone (its task runs in real time).
  void waitForTheOutcome() {
    for (int i = 0; i < 6000 && top() == "OTAProgressDialog"; i++) {
      cycles(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(top(), "OTAProgressDialog");
  }
  // A serial download whose transfer holds the task until `unhold` (or the link's time-out); the
  // dialog, its job's release noted. Null when it did not get that far.
  OTAProgressDialog* startHeld(FakeLink& link) {
    link.forever = link.held = true;
    link.inside = false;
    useLink(link);
    start(kOtaSerialDownload);
    std::unique_lock lock(link.gateLock);
    if (!link.gate.wait_for(lock, std::chrono::seconds(10), [&link] { return link.inside; }) ||
        top() != "OTAProgressDialog")
      return nullptr;
    auto* dialog = static_cast<OTAProgressDialog*>(desktopTopWindow(desktop));
    if (!dialog->job) return nullptr;
    g_released.released = false;
    g_released.release = dialog->job->release;
    dialog->job->release = noteRelease;  // the task waits at the gate: it reads this later
    return dialog;
  }
  static void unhold(FakeLink& link) {
    std::lock_guard lock(link.gateLock);
    link.held = false;
    link.gate.notify_all();
  }
  // The serial link answers through the fake.
  void useLink(FakeLink& link) {
    g_link = &link;
    ops.serialTransfer = fakeTransfer;
    updateLink_set(&ops);
  }
  std::string shown() {
    Widget* w = desktopTopWindow(desktop);
    return w ? w->shownText() : "";
  }
  static std::string text(int32_t id) { return windowsUtf8(resString(id)); }

  int64_t inUse = 0;
  UpdateLink ops;
};

TEST_F(OtaScreens, UsbPackageIsInstalledAfterTheQuestion) {
  const std::map<std::string, std::string> before = files();
  root->write(kUsbUpdateFile, userDbBlock());
  change();
  start(kOtaUsbDownload);
  waitForTheOutcome();
  ASSERT_EQ(top(), "Prompt");
  EXPECT_EQ(shown(), text(STR_UPDATE_INSTALL_QUESTION));
  keys({kKeyOk});
  EXPECT_EQ(top(), "MessagePrompt");
  EXPECT_EQ(shown(), text(STR_UPDATE_INSTALLED));
  keys({kKeyOk});
  EXPECT_EQ(files(), before);
  EXPECT_EQ(satelliteNames(), (std::vector<std::string>{"Astra 19.2E", "Hotbird 13E"}));
}

TEST_F(OtaScreens, AMissingOrDamagedFileChangesNothing) {
  const std::string block = userDbBlock();
  change();
  const std::map<std::string, std::string> changed = files();
  std::string flipped = block;
  flipped[block.size() / 2] ^= 0x01;
  const struct {
    const char* name;
    std::string file;  // empty: none
    int32_t message;
  } cases[] = {
      {"missing", "", STR_UPDATE_NOT_RECEIVED},
      {"cut short", block.substr(0, block.size() - 9), STR_UPDATE_DAMAGED},
      {"a bit flipped", flipped, STR_UPDATE_DAMAGED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root->host(kUsbUpdateFile));
    if (!c.file.empty()) root->write(kUsbUpdateFile, c.file);
    start(kOtaUsbDownload);
    waitForTheOutcome();
    EXPECT_EQ(top(), "MessagePrompt");
    EXPECT_EQ(shown(), text(c.message));
    keys({kKeyOk});
    EXPECT_EQ(files().at("Channel.dat"), changed.at("Channel.dat"));
  }
}

// The serial download sends the request of 21 entries, asks again while the link has no outcome, and
// offers what arrives; "no" installs nothing.
TEST_F(OtaScreens, SerialDownloadThroughALink) {
  FakeLink link;
  const std::string block = userDbBlock();
  link.answer.assign(block.begin(), block.end());
  useLink(link);
  change();
  const std::map<std::string, std::string> changed = files();
  start(kOtaSerialDownload);
  waitForTheOutcome();
  EXPECT_EQ(link.calls, 3);
  ASSERT_EQ(link.request.size(), 12u + 21u * 20u);
  EXPECT_EQ(link.request[8], 2);             // the first type asked for
  EXPECT_EQ(link.request[8 + 20 * 20], 38);  // the 21st
  ASSERT_EQ(top(), "Prompt");
  keys({kKeyExit});  // no
  EXPECT_EQ(top(), "");
  EXPECT_EQ(files(), changed);
}

TEST_F(OtaScreens, ExitCancelsAWaitingTransfer) {
  FakeLink link;
  link.forever = true;
  useLink(link);
  start(kOtaSerialDownload);
  ASSERT_EQ(top(), "OTAProgressDialog");
  keys({kKeyExit});
  waitForTheOutcome();
  EXPECT_EQ(top(), "");  // nothing to tell after a cancel
}

// Closed while its task is held (standby closes it during the start-up check's tuning), the dialog
// goes at once; the task ends on its own and frees the job.
TEST_F(OtaScreens, ClosingDoesNotWaitForABusyTask) {
  FakeLink link;
  OTAProgressDialog* dialog = startHeld(link);
  ASSERT_NE(dialog, nullptr);
  widgetDestroy(dialog);
  {
    std::lock_guard lock(link.gateLock);
    EXPECT_FALSE(link.timedOut) << "the dialog waited for its task";
  }
  unhold(link);
  EXPECT_EQ(top(), "");
  std::unique_lock lock(g_released.lock);
  EXPECT_TRUE(g_released.told.wait_for(lock, std::chrono::seconds(20), [] { return g_released.released; }))
      << "the task never freed the job";
}

// At shutdown the receiver waits for a task its dialog left: once the stop returns, the task has freed
// its job and touches nothing more (it would otherwise tune after the receiver went).
TEST_F(OtaScreens, ShutdownWaitsForATaskItsDialogLeft) {
  FakeLink link;
  OTAProgressDialog* dialog = startHeld(link);
  ASSERT_NE(dialog, nullptr);
  widgetDestroy(dialog);
  // Whether the job was freed when the stop returned.
  std::future<bool> stopped = std::async(std::launch::async, [] {
    otaStopLeaving();
    std::lock_guard lock(g_released.lock);
    return g_released.released;
  });
  // It cannot return while the task is held (a broken stop would, at once).
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  unhold(link);
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(stopped.get()) << "the stop returned before the left task ended";
  // While shutting down, a closing dialog waits for its task instead of leaving it: here until the held
  // transfer gives up.
  link.holdMs = 1000;
  dialog = startHeld(link);
  ASSERT_NE(dialog, nullptr);
  widgetDestroy(dialog);
  {
    std::lock_guard lock(link.gateLock);
    EXPECT_TRUE(link.timedOut) << "the dialog left its task although the receiver is shutting down";
  }
  std::lock_guard lock(g_released.lock);
  EXPECT_FALSE(g_released.released);
}

TEST_F(OtaScreens, OtherStepsEndWithTheirMessage) {
  const struct {
    int32_t mode;
    int32_t message;
  } cases[] = {
      {kOtaNetworkDownload, STR_UPDATE_UNSUPPORTED},  // this system has no network link
      {kOtaSerialDownload, STR_UPDATE_UNSUPPORTED},
      {kOtaSendDatabase, STR_UPDATE_SENT},
      {kOtaSendSoftware, STR_UPDATE_SEND_FAILED},  // no software image to send
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    start(c.mode);
    waitForTheOutcome();
    EXPECT_EQ(top(), "MessagePrompt");
    EXPECT_EQ(shown(), text(c.message));
    keys({kKeyOk});
  }
}

// The software-update timer starts the configured step.
TEST_F(OtaScreens, TheUpdateTimerStartsTheConfiguredStep) {
  Configuration* c = configCopy();
  c->update.mode = kOtaSendSoftware;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  ASSERT_NE(timersUi().softwareCheck, nullptr);
  timersUi().softwareCheck();
  EXPECT_EQ(top(), "OTAProgressDialog");
  waitForTheOutcome();
  EXPECT_EQ(shown(), text(STR_UPDATE_SEND_FAILED));
  keys({kKeyOk});
}

}  // namespace
