#include "pvr/timers/timer_hooks.h"

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "devices/flash/flash_store.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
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
  {
    GuiLockGuard gui;
    Prompt* prompt = promptYesNo(text, questionAnswered, reinterpret_cast<void*>(number));
    if (!prompt) return 1;
    // The time-out answers with the first button's key: going on is what a timer is for.
    promptSetTimeout(prompt, timeoutSeconds, 0);
    desktopShowAndFocus(desktopGet(), prompt);
  }
  std::unique_lock wait(q.lock);
  // The prompt answers by itself on time-out; the extra minute only keeps a lost prompt from
  // holding the scheduler for good.
  if (!q.answered.wait_for(wait, std::chrono::seconds(timeoutSeconds + 60), [&] { return q.done; })) {
    printf("\n\t[TIMER] a timer question got no answer; taken as yes\n");
    return 0;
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
