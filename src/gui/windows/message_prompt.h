#pragma once
// The message box: a wrapped message above a row of key-labelled buttons. A key of one of the buttons
// answers with that button's index; a time-out answers with the key code of the button chosen for it.
// The callback runs at most once, then the prompt destroys itself.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/look.h"
#include "gui/core/widget_container.h"

class MessagePrompt;
using PromptCallback = void (*)(MessagePrompt* prompt, int32_t answer, void* userData);

struct PromptButton {
  const char16_t* caption = nullptr;
  int32_t icon = -1;
  int32_t key = 0;
};

enum PromptType : int32_t {
  kPromptNotice = 0,
  kPromptOk = 1,
  kPromptOkCancel = 2,
  kPromptYesNo = 3,
  kPromptYesNoRed = 4,
  kPromptCustom = 5,
};

struct PromptRecord {
  const char16_t* text = nullptr;
  PromptCallback callback = nullptr;
  void* userData = nullptr;
  int32_t type = kPromptNotice;
  int32_t buttonCount = 0;  // type 5
  const PromptButton* buttons = nullptr;
  int32_t width = 0;  // 0: 364
  int32_t layerOffset = 0;
};

constexpr int32_t kPromptWidth = 364;
constexpr int32_t kPromptMaxHeight = 480;

// Draws the prompt frame of its kind, the buttons and the message.
class MessagePromptLook : public Look {
 public:
  ORB_CLASS(MessagePromptLook, 52, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
};

class MessagePrompt : public WidgetContainer {
 public:
  ORB_CLASS(MessagePrompt, 53, WidgetContainer)
  // The argument points to a PromptRecord (none: an empty notice). Attaches the prompt hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // frees its look
  std::string shownText() const override;

  std::u16string text;
  PromptCallback callback = nullptr;
  void* userData = nullptr;
  std::vector<PromptButton> buttons;
  int32_t timeoutAnswer = 0;
  int32_t closed = 0;
  int32_t font = 1;  // the font the message is laid out in
  MessagePromptLook* ownLook = nullptr;
};

// The yes/no prompt (type 3).
class Prompt : public MessagePrompt {
 public:
  ORB_CLASS(Prompt, 63, MessagePrompt)
  // The argument points to a PromptRecord of which text, callback and user data are read.
  static int classInit(Object* self, void* argument);
};

int promptHandleEvent(EventListener* self, const UiEvent* event);
MessagePrompt* promptCreate(const PromptRecord* record, int32_t layerOffset);
Prompt* promptYesNo(const char16_t* text, PromptCallback callback, void* userData);
// Time-out after `seconds` answering the key code of the button at `buttonIndex`; 0 or -1 seconds
// stop it. 0 for an index that names no button.
int promptSetTimeout(MessagePrompt* prompt, int32_t seconds, int32_t buttonIndex);
void promptSetText(MessagePrompt* prompt, const char16_t* text);
// The frame kind: 1 with buttons, 0 for a notice.
int32_t promptKind(const MessagePrompt* prompt);
// A question (a prompt with buttons) is shown, not yet answered, and holds the focus.
bool promptQuestionHasFocus();
// A window the system shows while a question waits (not one a key opened) goes beneath it: shown
// without the focus, the question kept on top, the keys coming to the window once it is answered.
// False, and nothing done, when no question waits.
bool promptShowBeneathQuestion(Widget* w);
