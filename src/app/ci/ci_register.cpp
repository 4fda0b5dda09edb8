#include "app/ci/ci_register.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "app/menus/main_menu.h"
#include "app/osd/osd_manager.h"
#include "app/system/boot_logo.h"
#include "app/system/services.h"
#include "devices/ci/ci_module.h"
#include "devices/decoder/video_live.h"
#include "devices/decoder/video_still.h"
#include "gui/ci/mmi_dialogue.h"
#include "gui/ci/mmi_page.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "host/root.h"

namespace {

const MmiLink kModuleLink{ciModulePresent, ciModuleSend, ciModulePoll};

// The live picture holds while the still is behind the pages, so that it does not paint over it;
// afterwards it goes on unless it was held before.
std::atomic<bool> g_liveWasHeld{false};

void showStill() {
  g_liveWasHeld = video_liveStats(0).paused;
  video_livePause(0, true);
  bootLogo_showStill();
}

void clearStill() {
  video_clearStill();
  if (!g_liveWasHeld) video_livePause(0, false);
}

// While a module page is current, its opening takes the place of the "wait for the module" notice:
// hidden when it is on screen, otherwise no longer pending. On the event task.
void cancelWaitNotice() {
  OSDManager* m = osdManagerPeek();
  if (!m || !mmiPageIsCurrent()) return;
  if (noticeShownCode(m->notices) == kNoticeCiWait)
    osdHideNotice(m);
  else
    m->notices.rows[kNoticeCiWait].flags &= ~kNoticePending;
}

void start() {
  const std::string file = host_mapPath(kCiModuleFile);
  std::error_code ignored;
  if (std::filesystem::exists(file, ignored)) {
    std::string error;
    if (!ciModuleInsertFile(file, &error)) std::printf("\n\t[CI] %s: %s\n", kCiModuleFile, error.c_str());
  }
  mmiTaskStart();
}

void stop() { mmiTaskStop(); }

}  // namespace

bool ciOpenModuleMenu() {
  if (mmiStart() == 0) return true;
  PromptRecord r;
  r.text = resString(STR_CI_NO_ANSWER);
  r.type = kPromptOk;
  if (MessagePrompt* message = promptCreate(&r, 2)) desktopShowAndFocus(desktopGet(), message);
  return false;
}

void ci_register() {
  mmiSetLink(&kModuleLink);
  mmiSetStillHooks(showStill, clearStill);
  mainMenuSetCiPresence(mmiLinkUp);
  eventSetCiPageHook(cancelWaitNotice);
  services_add("ci", start, stop);
}
