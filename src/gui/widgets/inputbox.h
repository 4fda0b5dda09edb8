#pragma once
// A one-line text entry: letters, digits and spaces typed at the caret, BACK deletes before it, the
// delete key (403) after it, the caret blinks while the box is shown and focused. A box may take the
// digit keys as multi-tap letters (the name searches do). The mask character, when set, is shown in
// place of every character (PINs).
#include <cstdint>
#include <string>

#include "gui/core/widget.h"
#include "gui/widgets/mobile_keyboard.h"

struct Font;

constexpr int32_t kCaretBlinkMs = 500;
constexpr int32_t kInputDefaultMaxLength = 32;

struct InputboxRecord {
  const char16_t* text = nullptr;  // initial text, or null
  int32_t mode = kInputAny;
  int32_t maxLength = kInputDefaultMaxLength;
  char16_t mask = 0;
};

// Pool POOL_FTA_APPLICATION with the box.
struct InputboxPrivate {
  int32_t caret = 0;
  char16_t mask = 0;
  int32_t maxLength = kInputDefaultMaxLength;
  int32_t focused = 0;
  std::u16string text;
  uint32_t colours[4] = {};  // unfocused fill, unfocused text, focused fill, focused text
  Font* font = nullptr;
  MobileKeyboard* keyboard = nullptr;
  int32_t caretPhase = 1;  // 1: drawn
  int32_t multiTap = 0;    // digit keys (and 404, the shift key) go through the keyboard
  std::u16string shown;    // as drawn: the text, or the mask repeated
};

class Inputbox : public Widget {
 public:
  ORB_CLASS(Inputbox, 47, Widget)
  // The argument, when given, points to an InputboxRecord.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // what the box shows (masked when masked)

  int32_t mode = kInputAny;
  EventSubject* observers = nullptr;  // see every event the box receives
  InputboxPrivate* box = nullptr;
};

Inputbox* inputboxNew(const InputboxRecord* record = nullptr);
int inputboxHandleEvent(EventListener* self, const UiEvent* event);

const char16_t* inputText(const Inputbox* b);
// Copies at most the maximum length (null empties); the caret stays within the text.
void inputSetText(Inputbox* b, const char16_t* text);
// Cuts the text (and the caret) to n; n below 0 counts as 0.
void inputSetMaxLength(Inputbox* b, int32_t n);
int32_t inputMaxLength(const Inputbox* b);
int32_t inputCaret(const Inputbox* b);
// The caret becomes min(n, text length, maximum length), not below 0.
void inputSetCaret(Inputbox* b, int32_t n);
// The text read as a decimal number (0 when it ends in no digits).
int32_t inputNumber(const Inputbox* b);
void inputSetMask(Inputbox* b, char16_t mask);
void inputSetFont(Inputbox* b, Font* font);
void inputSetMultiTap(Inputbox* b, int on);
// 0 when the text is at the maximum length; else inserted at the caret, which advances.
int inputInsert(Inputbox* b, char16_t c);
// Deletes before the caret; 0 at the start and, in dotted mode, before a '.'.
int inputBackspace(Inputbox* b);
// Moves the caret one right (when it can) and deletes before it.
int inputDeleteForward(Inputbox* b);
// Replaces the character before the caret; 0 at the start.
int inputReplaceLast(Inputbox* b, char16_t c);
// A multi-tap press at `time` ms: 1 when it changed the text or the shift state.
int inputMultiTap(Inputbox* b, int32_t key, int64_t time);
