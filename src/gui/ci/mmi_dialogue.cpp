/*
 * Runs the conversation with the module. mmiStart sends close and enter-menu objects and hides the
 * focused window. A background task then takes the page semaphore, sleeps in steps, polls the link
 * when its countdown runs out, and hands each object to mmiDispatch. mmiDispatch either handles
 * the object at once and gives the semaphore back, or opens a menu, list or enquiry page and keeps
 * it. That page's callback later closes and frees the page, sends the answer, gives the semaphore
 * back and asks for a fast poll, so the task cannot poll again while a page waits. mmiTaskStop
 * sets the stop flag, releases the semaphore to wake the task and waits for g_running to drop.
 */
#include "gui/ci/mmi_dialogue.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>

#include "devices/ci/mmi_apdu.h"
#include "gui/ci/mmi_page.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "runtime/process.h"

namespace {

// The countdown is reset to 10 and drops by one a step, and the poll comes when it is 0: every
// eleventh step, 2.2 s at 200 ms steps.
constexpr int32_t kPollSteps = 10;  // a poll every eleventh step
// A close object whose first body byte is this value waits body[1] seconds before closing.
constexpr uint8_t kCloseDelayed = 1;

std::atomic<const MmiLink*> g_link{nullptr};
std::atomic<void (*)()> g_showStill{nullptr}, g_clearStill{nullptr};

// Under g_lock.
std::mutex g_lock;
int32_t g_countdown = 0;
bool g_fastPoll = false;
int32_t g_objectsRead = 0, g_answersSent = 0;

// Under the toolkit lock.
uint32_t g_savedWindow = kNoSerial;

// Task control.
std::atomic<bool> g_stop{false};
// Set by mmiTaskStart's exchange, cleared by the task as it exits; mmiTaskStop spins on it.
std::atomic<bool> g_running{false};
// -1 when no task exists, which makes release a no-op.
std::atomic<int> g_semaphore{-1};
MmiTaskTiming g_timing;

void release() {
  if (const int s = g_semaphore.load(); s >= 0) process_mutex_unlock(s);
}

void fastPoll() {
  std::lock_guard lock(g_lock);
  // Countdown 1: the next step decrements it to 0 and the one after polls, so the poll comes two
  // steps later.
  g_countdown = 1;
  g_fastPoll = true;
}

int send(const MmiBuffer& object) {
  const MmiLink* link = g_link.load();
  // No link or no send function reports -1, the same as a failed send.
  if (!link || !link->send) return -1;
  return link->send(object.data(), int32_t(object.size()));
}

void sendAnswer(const MmiBuffer& object) {
  // A failed send is not reported: the page is closed all the same.
  send(object);
  std::lock_guard lock(g_lock);
  g_answersSent++;
}

// What every answer ends with.
int finishAnswer(MmiPage* page, const MmiBuffer& object) {
  // The page is closed and freed before the answer goes out; then the semaphore is given back so
  // the task resumes and polls soon.
  mmiPageClose();
  mmiPageFree(page);
  sendAnswer(object);
  release();
  fastPoll();
  return 1;
}

int menuAnswer(MmiPage* page, int32_t reason, const intptr_t* data) {
  switch (reason) {
    case kMmiReasonChoose:
      // data[1] is the zero-based cursor from the page's choose; the answer counts from 1, so
      // cursor 2 sends 3, and 0 is the cancel answer.
      return finishAnswer(page, mmiMenuAnswerObject(uint8_t(data ? data[1] + 1 : 0)));
    case kMmiReasonOk:
    case kMmiReasonCancel:
    case 4:
      return finishAnswer(page, mmiMenuAnswerObject(0));
    default:
      return 0;
  }
}

int enquiryAnswer(MmiPage* page, int32_t reason, const intptr_t* data) {
  switch (reason) {
    case kMmiReasonOk:
    case 4: {
      // data[0] carries a UTF-8 text pointer; without one the answer is an empty text.
      const char* text = data && data[0] ? reinterpret_cast<const char*>(data[0]) : "";
      return finishAnswer(page, mmiAnswerObject(text, int32_t(std::char_traits<char>::length(text))));
    }
    case kMmiReasonChoose:
    case kMmiReasonCancel:
      return finishAnswer(page, mmiAnswerObject(nullptr, 0));
    default:
      return 0;
  }
}

// An empty text shows nothing: it counts as none (modules send empty subtitles and bottom texts).
char16_t* textOf(const MmiText& t) {
  // A first byte of zero means the text is empty.
  return t.present && !t.bytes.empty() && t.bytes[0] ? mmiTextNew(t.bytes.data(), int32_t(t.bytes.size())) : nullptr;
}

MmiPage* menuPage(const ApduView& v, bool list) {
  MmiMenuParts parts;
  if (!mmiParseMenu(v.body, v.length, &parts)) return nullptr;
  const int32_t count = int32_t(parts.choices.size());
  // Null for a count of 0, leaving a menu with no rows; a null array with choices makes
  // mmiMenuPage fail and free the texts.
  MmiCell** cells = mmiCellArrayNew(count);
  for (int32_t i = 0; cells && i < count; i++) {
    const MmiBuffer& c = parts.choices[size_t(i)];
    // A failed mmiCellNew leaves a null slot in the zeroed array; the page code skips null cells.
    cells[i] = mmiCellNew(list ? kMmiCellList : kMmiCellChoice, mmiTextNew(c.data(), int32_t(c.size())));
  }
  // Cells and texts pass to mmiMenuPage, which frees them itself on failure.
  return mmiMenuPage(cells, count, textOf(parts.title), textOf(parts.subtitle), textOf(parts.bottom), menuAnswer);
}

MmiPage* enquiryPage(const ApduView& v) {
  MmiEnquiryParts parts;
  if (!mmiParseEnquiry(v.body, v.length, &parts)) return nullptr;
  return mmiEnquiryPage(mmiTextNew(parts.text.data(), int32_t(parts.text.size())), parts.answerLength, parts.blind,
                        enquiryAnswer);
}

// Sleeps in steps so that a stop is seen; false when stopped.
bool pause(int32_t ms) {
  // A step of at least 1 ms keeps the loop finite; the last sleep is shortened, so 500 ms at 200
  // ms steps sleeps 200, 200 and 100.
  const int32_t step = g_timing.stepMs > 0 ? g_timing.stepMs : 1;
  for (int32_t slept = 0; slept < ms; slept += step) {
    if (g_stop) return false;
    process_sleep(std::min(step, ms - slept));
  }
  return !g_stop;
}

void closeDialogue() {
  MmiPage* page;
  {
    // The page is taken and closed under the toolkit lock and freed after it; mmiPageFree takes
    // that lock itself.
    GuiLockGuard lock;
    page = mmiCurrentPage();
    mmiPageClose();
  }
  mmiPageFree(page);
}

bool dialogueRuns() {
  GuiLockGuard lock;
  return g_savedWindow != kNoSerial || mmiCurrentPage();
}

void task(void*) {
  uint8_t* buffer = nullptr;
  // The buffer is allocated only when no stop came during the start delay; without it the task
  // goes straight to exit.
  if (pause(g_timing.startDelayMs)) buffer = static_cast<uint8_t*>(pool_alloc(POOL_FTA_APPLICATION_MMI, kMmiObjectMax));
  while (buffer && !g_stop) {
    // Blocks while a page waits for its answer; stop is checked again after waking because
    // mmiTaskStop releases the semaphore to wake it.
    if (process_mutex_lock(g_semaphore) < 0 || g_stop) break;
    while (!g_stop) {
      if (!pause(g_timing.stepMs)) break;
      {
        std::lock_guard lock(g_lock);
        if (g_countdown > 0) {
          g_countdown--;
          continue;
        }
        // The countdown is rearmed before the poll, so the next poll is again eleven steps away
        // unless a fast poll shortens it.
        g_countdown = kPollSteps;
      }
      // A module taken out while its menu is open cannot close it: the dialogue ends here.
      if (!mmiLinkUp() && dialogueRuns()) {
        closeDialogue();
        mmiRestoreWindow();
        continue;
      }
      const MmiLink* link = g_link.load();
      const int32_t n = link && link->poll ? link->poll(buffer, kMmiObjectMax) : -1;
      // 0 or -1 means nothing arrived; stepping goes on with the semaphore still held.
      if (n <= 0) continue;
      {
        std::lock_guard lock(g_lock);
        // A fast poll asked for while waiting carries over once: the countdown goes back to 1 so a
        // follow-up object also arrives within two steps, and the flag is cleared.
        if (g_fastPoll) {
          g_countdown = 1;
          g_fastPoll = false;
        }
      }
      // The reported length is clamped to the buffer's capacity.
      mmiDispatch(buffer, std::min(n, kMmiObjectMax));
      // Back to the outer loop, which takes the semaphore again; that blocks until the object is
      // handled or its page answers.
      break;
    }
  }
  if (buffer) pool_free(POOL_FTA_APPLICATION_MMI, buffer, kMmiObjectMax);
  g_running = false;
  process_exit();
}

}  // namespace

void mmiSetLink(const MmiLink* link) { g_link = link; }

bool mmiLinkUp() {
  const MmiLink* link = g_link.load();
  return link && link->up && link->up();
}

void mmiSetStillHooks(void (*show)(), void (*clear)()) {
  g_showStill = show;
  g_clearStill = clear;
}

int mmiStart() {
  // The link must be up and both sends must return 0; the close object goes first so any menu
  // already open ends.
  if (!mmiLinkUp() || send(mmiCloseObject()) != 0 || send(mmiEnterMenuObject()) != 0) {
    std::printf("\n\t[NETWORK] networkInitSessionMMI: MMI_vextra_Start returns error\n");
    std::fflush(stdout);
    return -1;
  }
  bool saved = false;
  {
    GuiLockGuard lock;
    // Only one window is saved; a second start keeps the first one.
    if (g_savedWindow == kNoSerial) {
      Desktop* desktop = desktopGet();
      if (Widget* top = widgetTopLevel(desktopFocus(desktop))) {
        g_savedWindow = top->serial;
        widgetHide(top);
        saved = true;
      }
    }
  }
  // The show hook runs after the toolkit lock is released.
  if (saved)
    if (auto show = g_showStill.load()) show();
  fastPoll();
  return 0;
}

void mmiRestoreWindow() {
  uint32_t serial;
  {
    GuiLockGuard lock;
    // Taken and forgotten in one locked step, so two callers cannot both restore the same window.
    serial = g_savedWindow;
    g_savedWindow = kNoSerial;
  }
  if (serial == kNoSerial) return;
  if (auto clear = g_clearStill.load()) clear();
  GuiLockGuard lock;
  // Looked up by serial, so a window destroyed meanwhile is simply skipped.
  if (auto* w = live_findAs<Widget>(serial)) desktopShowAndFocus(desktopGet(), w);
}

void mmiDispatch(const uint8_t* object, int32_t size) {
  {
    std::lock_guard lock(g_lock);
    g_objectsRead++;
  }
  ApduView v;
  // An unreadable object gives the semaphore back and sends no answer.
  if (!apduRead(object, size, &v)) {
    release();
    return;
  }
  try {
    switch (v.tag) {
      case kTagCloseMmi:
        // A delayed close of 3 waits 3000 ms in pause steps, cut short by a stop.
        if (v.length >= 2 && v.body[0] == kCloseDelayed) pause(v.body[1] * 1000);
        closeDialogue();
        release();
        mmiRestoreWindow();
        return;
      case kTagDisplayControl:
        send(mmiDisplayReply(v.body, v.length));
        release();
        return;
      case kTagEnq:
      case kTagMenuLast:
      case kTagListLast: {
        // A list is a menu whose cells use the list kind.
        MmiPage* page = v.tag == kTagEnq ? enquiryPage(v) : menuPage(v, v.tag == kTagListLast);
        if (page) {
          // The semaphore stays held here; whichever answer ends the page releases it.
          mmiPageOpen(page);  // the page's answer gives the semaphore back
          return;
        }
        break;
      }
      // Objects of any other tag are dropped, semaphore returned.
      default:
        release();
        return;
    }
  } catch (const std::bad_alloc&) {
  }
  // No page could be made of it: the module is told the user cancelled, so neither side waits.
  send(v.tag == kTagEnq ? mmiAnswerObject(nullptr, 0) : mmiMenuAnswerObject(0));
  release();
}

int mmiTaskStart(const MmiTaskTiming& timing) {
  // exchange makes a second concurrent start fail instead of creating a second task.
  if (g_running.exchange(true)) return -1;
  g_timing = timing;
  g_stop = false;
  {
    std::lock_guard lock(g_lock);
    g_countdown = 0;
    g_fastPoll = false;
  }
  g_semaphore = process_mutex_create();
  // On failure everything is undone, so a later start can try again.
  if (g_semaphore < 0 || process_create(task, nullptr, 0, 16384, "_MMI_vextra_task") < 0) {
    if (g_semaphore >= 0) process_mutex_destroy(g_semaphore);
    g_semaphore = -1;
    g_running = false;
    return -1;
  }
  return 0;
}

void mmiTaskStop() {
  // Without a semaphore no task was started, so there is nothing to stop.
  if (g_semaphore < 0) return;
  g_stop = true;
  release();  // wakes a task that waits for a page's answer
  while (g_running) process_sleep(5);
  // Only after the task has exited: the open page is closed, retired windows are destroyed at
  // once, and the saved window is restored.
  closeDialogue();
  mmiDestroyRetired();
  mmiRestoreWindow();
  process_mutex_destroy(g_semaphore);
  g_semaphore = -1;
}

bool mmiTaskRunning() { return g_running; }

MmiStatus mmiStatus() {
  MmiStatus s;
  s.linkUp = mmiLinkUp();
  s.taskRunning = g_running;
  {
    GuiLockGuard lock;
    s.windowSaved = g_savedWindow != kNoSerial;
  }
  std::lock_guard lock(g_lock);
  s.objectsRead = g_objectsRead;
  s.answersSent = g_answersSent;
  return s;
}
