#include "pvr/timers/timer_hooks.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "devices/flash/flash_store.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/windows/message_prompt.h"
#include "runtime/input/input.h"

namespace {

std::mutex g_lock;
TimerRecorder g_recorder;
TimerUi g_ui;

// One question on screen, answered on the event task.
struct Question {
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  int answer = 0;
};

// Questions by number: a prompt that answers after its asker gave up finds nothing.
std::mutex g_questionsLock;
std::map<uintptr_t, std::shared_ptr<Question>> g_questions;
uintptr_t g_lastQuestion = 0;

void questionAnswered(MessagePrompt*, int32_t answer, void* user) {
  std::shared_ptr<Question> q;
  {
    std::lock_guard guard(g_questionsLock);
    auto it = g_questions.find(reinterpret_cast<uintptr_t>(user));
    if (it == g_questions.end()) return;
    q = it->second;
  }
  std::lock_guard guard(q->lock);
  q->answer = answer;
  q->done = true;
  q->answered.notify_all();
}

int askWithPrompt(const char16_t* text, int timeoutSeconds) {
  auto question = std::make_shared<Question>();
  Question& q = *question;
  uintptr_t number;
  {
    std::lock_guard guard(g_questionsLock);
    number = ++g_lastQuestion;
    g_questions[number] = question;
  }
  struct Forget {
    uintptr_t number;
    ~Forget() {
      std::lock_guard guard(g_questionsLock);
      g_questions.erase(number);
    }
  } forget{number};
  uint32_t serial = 0;
  {
    GuiLockGuard gui;
    Prompt* prompt = promptYesNo(text, questionAnswered, reinterpret_cast<void*>(number));
    if (!prompt) return 1;
    serial = prompt->serial;
    // The time-out answers with the first button's key: going on is what a timer is for.
    promptSetTimeout(prompt, timeoutSeconds, 0);
    desktopShowAndFocus(desktopGet(), prompt);
  }
  // A prompt that goes without answering (closed with the pop-ups, destroyed at shutdown) is taken as
  // yes, as its time-out would be: the timer goes on at once instead of waiting. The prompt answers and
  // closes under the toolkit lock, so one found gone under it has answered already if it ever will.
  const auto gone = [serial] {
    GuiLockGuard gui;
    auto* p = object_as<MessagePrompt>(live_find(serial));
    return !p || p->closed;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds + 60);
  std::unique_lock wait(q.lock);
  while (!q.done) {
    // The extra minute only keeps a prompt that never answers from holding the scheduler for good.
    if (std::chrono::steady_clock::now() >= deadline) {
      printf("\n\t[TIMER] a timer question got no answer; taken as yes\n");
      return 0;
    }
    if (q.answered.wait_for(wait, std::chrono::milliseconds(200), [&] { return q.done; })) break;
    wait.unlock();
    const bool closed = gone();
    wait.lock();
    if (closed && !q.done) return 0;
  }
  return q.answer;
}

}  // namespace

void timersSetRecorder(const TimerRecorder& recorder) {
  std::lock_guard guard(g_lock);
  g_recorder = recorder;
}

TimerRecorder timersRecorder() {
  std::lock_guard guard(g_lock);
  return g_recorder;
}

void timersSetUi(const TimerUi& ui) {
  std::lock_guard guard(g_lock);
  g_ui = ui;
}

TimerUi timersUi() {
  std::lock_guard guard(g_lock);
  return g_ui;
}

bool timersPowerOn() {
  auto on = timersUi().powerOn;
  return on ? on() : power_isOn() != 0;
}

int timersAsk(const char16_t* text, int timeoutSeconds) {
  auto ask = timersUi().ask;
  return ask ? ask(text, timeoutSeconds) : askWithPrompt(text, timeoutSeconds);
}

void timersPost(int32_t kind, intptr_t p1) {
  if (auto post = timersUi().post) return post(kind, p1);
  EventPayload payload;
  payload.word[0] = p1;
  eventPost(nullptr, kind, &payload);
}
