/*
 * Implements the one-line entry box. classInit builds the private record in pool memory, together
 * with its observer subject and multi-tap keyboard. inputboxHandleEvent lets observers see each
 * event first, then runs the caret blink through ticks and handles focus and keys. keyEvent routes
 * each press to multi-tap, insertion, caret moves or deletion, then asks the look to redraw with a
 * caret change. Every edit ends in refreshShown so that the drawn string follows the text.
 */
#include "gui/widgets/inputbox.h"

#include <algorithm>
#include <new>

#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/core/look.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/inputbox_look.h"
#include "gui/widgets/shown_text.h"
#include "runtime/pool.h"
#include "runtime/text/wstr.h"

namespace {

// With a mask, the shown string has one mask character per text unit: text "1234" with mask '*' is
// shown as "****".
void refreshShown(InputboxPrivate* p) { p->shown = p->mask ? std::u16string(p->text.size(), p->mask) : p->text; }

void redraw(Inputbox* b) {
  LookChange change{kChangeCaret, {0, 0}};
  widgetUpdate(widgetLook(b), b, &change);
}

bool typable(intptr_t c) {
  return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int keyEvent(Inputbox* b, const UiEvent* event) {
  InputboxPrivate* p = b->box;
  // Only presses while focused are handled; every other key event passes on unconsumed.
  if (!p->focused || event->p[1] != kKeyPressed) return 0;
  const intptr_t code = event->p[0];
  // Every press that gets this far shows the caret, so it is visible right after typing.
  p->caretPhase = 1;
  // Digits and kKeyColour2 go to multi-tap only when it is on and the keyboard has an entry for
  // the code. Otherwise a digit falls through to plain typing below.
  if (p->multiTap && ((code >= '0' && code <= '9') || code == kKeyColour2) &&
      mobileHasKey(p->keyboard, int32_t(code))) {
    inputMultiTap(b, int32_t(code), event->time);
    redraw(b);
    return 1;
  }
  if (typable(code)) {
    // Plain typing, caret moves and deletions end any pending multi-tap key, so the next tap
    // starts a new character instead of replacing one.
    mobileForget(p->keyboard);
    inputInsert(b, char16_t(code));
    redraw(b);
    return 1;
  }
  if (isLeftKey(code) || isRightKey(code)) {
    mobileForget(p->keyboard);
    inputSetCaret(b, p->caret + (isLeftKey(code) ? -1 : 1));
    redraw(b);
    return 0;  // a neighbour link may still take the focus
  }
  if (code == kKeyColour1 || code == kKeyBack) {
    mobileForget(p->keyboard);
    // kKeyBack deletes before the caret; kKeyColour1 deletes after it.
    code == kKeyBack ? inputBackspace(b) : inputDeleteForward(b);
    redraw(b);
    return 1;
  }
  // kKeyColour2 arrives here when multi-tap did not take it; it shows the box's help again and is
  // not consumed.
  if (code == kKeyColour2) widgetSetHelp(b, &kInputboxHelp);
  return 0;
}

}  // namespace

int Inputbox::classInit(Object* self, void* argument) {
  // The record is this class's argument; the handler is always the box's own.
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* b = static_cast<Inputbox*>(self);
  b->handleEvent = inputboxHandleEvent;
  const InputboxRecord defaults;
  const InputboxRecord& record = argument ? *static_cast<const InputboxRecord*>(argument) : defaults;
  // The record is placement-constructed in pool memory. For that reason classDestroy runs its
  // destructor by hand before pool_free, with the same size.
  void* block = pool_alloc(POOL_FTA_APPLICATION, sizeof(InputboxPrivate));
  if (!block) return 0;
  b->box = ::new (block) InputboxPrivate();
  b->observers = eventSubjectNew();
  b->box->keyboard = mobileKeyboardNew();
  if (!b->observers || !b->box->keyboard) return 0;
  b->mode = record.mode;
  InputboxPrivate* p = b->box;
  // A negative maximum counts as 0, so a record with -1 gives a box that accepts no text.
  p->maxLength = std::max(record.maxLength, 0);
  p->mask = record.mask;
  const int32_t words[4][2] = {{4, 1}, {4, 0}, {4, 4}, {4, 3}};
  // The order must match colours, which the look indexes by focus: 0 and 1 unfocused, 2 and 3
  // focused.
  for (int i = 0; i < 4; i++) p->colours[i] = themeColour(words[i][0], words[i][1]);
  p->font = themeFont(kFontNormal);
  // This runs after maxLength is set, so the initial text is cut to it.
  inputSetText(b, record.text);
  widgetSetLook(b, inputboxLook());
  return 1;
}

void Inputbox::classDestroy(Object* self) {
  auto* b = static_cast<Inputbox*>(self);
  ticksStop(b);
  object_delete(b->observers);
  b->observers = nullptr;
  if (!b->box) return;
  // The keyboard is deleted before the record's destructor runs, because the record holds only a
  // raw pointer to it.
  object_delete(b->box->keyboard);
  b->box->~InputboxPrivate();
  pool_free(POOL_FTA_APPLICATION, b->box, sizeof(InputboxPrivate));
  b->box = nullptr;
}

std::string Inputbox::shownText() const { return box ? shownUtf8(box->shown.c_str()) : std::string(); }

Inputbox* inputboxNew(const InputboxRecord* record) {
  return object_create<Inputbox>(const_cast<InputboxRecord*>(record));
}

int inputboxHandleEvent(EventListener* self, const UiEvent* event) {
  auto* b = static_cast<Inputbox*>(self);
  // The serial is read before observers run. If one destroys the box, live_find no longer returns
  // this object, and the handler stops without reading freed fields.
  const uint32_t serial = b->serial;
  subjectNotify(b->observers, event);
  // An observer may have destroyed the box.
  if (live_find(serial) != self || !b->box) return 0;
  InputboxPrivate* p = b->box;
  switch (event->kind) {
    case kEventShown:
      // Blink ticks run only while the box is shown.
      ticksStartEvery(b, kCaretBlinkMs);
      return 0;
    case kEventHidden:
      ticksStop(b);
      return 0;
    case kEventTick: {
      // Each tick flips the phase, so with kCaretBlinkMs of 500 the caret is on for 500 ms and off
      // for 500 ms.
      p->caretPhase ^= 1;
      redraw(b);
      return 1;
    }
    case kEventFocus:
      // Any focus event other than kFocusGained counts as losing focus.
      p->focused = event->p[0] == kFocusGained;
      p->caretPhase = 1;
      widgetRedraw(b);
      if (p->focused) widgetSetHelp(b, &kInputboxHelp);
      return 0;
    case kEventKey:
      return keyEvent(b, event);
    default:
      return 0;
  }
}

const char16_t* inputText(const Inputbox* b) { return b && b->box ? b->box->text.c_str() : u""; }

void inputSetText(Inputbox* b, const char16_t* text) {
  if (!b || !b->box) return;
  InputboxPrivate* p = b->box;
  // At most maxLength units are copied: "hello" with a maximum of 3 keeps "hel".
  p->text.assign(text ? text : u"", size_t(std::min(wstr_length(text), p->maxLength)));
  // The caret keeps its place unless the text became shorter: caret 5 over a new 3-unit text
  // becomes 3.
  p->caret = std::min(p->caret, int32_t(p->text.size()));
  refreshShown(p);
}

void inputSetMaxLength(Inputbox* b, int32_t n) {
  if (!b || !b->box) return;
  InputboxPrivate* p = b->box;
  p->maxLength = std::max(n, 0);
  if (int32_t(p->text.size()) > p->maxLength) p->text.resize(size_t(p->maxLength));
  // A caret left past the end would index beyond the text at the next edit.
  p->caret = std::min(p->caret, p->maxLength);
  refreshShown(p);
}

int32_t inputMaxLength(const Inputbox* b) { return b && b->box ? b->box->maxLength : 0; }
int32_t inputCaret(const Inputbox* b) { return b && b->box ? b->box->caret : 0; }

void inputSetCaret(Inputbox* b, int32_t n) {
  if (!b || !b->box) return;
  InputboxPrivate* p = b->box;
  // Example: n of 7 with text "abc" and maximum 32 gives 3; n of -2 gives 0.
  p->caret = std::max(0, std::min({n, int32_t(p->text.size()), p->maxLength}));
}

int32_t inputNumber(const Inputbox* b) { return wstr_parseInt(inputText(b), nullptr, 10); }

void inputSetMask(Inputbox* b, char16_t mask) {
  if (!b || !b->box) return;
  b->box->mask = mask;
  refreshShown(b->box);
}

void inputSetFont(Inputbox* b, Font* font) {
  if (b && b->box) b->box->font = font;
}

void inputSetMultiTap(Inputbox* b, int on) {
  if (b && b->box) b->box->multiTap = on ? 1 : 0;
}

int inputInsert(Inputbox* b, char16_t c) {
  if (!b || !b->box) return 0;
  InputboxPrivate* p = b->box;
  // A full box refuses the character and leaves the caret where it is.
  if (int32_t(p->text.size()) >= p->maxLength) return 0;
  p->text.insert(size_t(p->caret), 1, c);
  p->caret++;
  refreshShown(p);
  return 1;
}

int inputBackspace(Inputbox* b) {
  if (!b || !b->box) return 0;
  InputboxPrivate* p = b->box;
  if (p->caret <= 0) return 0;
  // In dotted mode a '.' before the caret survives backspace, and so survives inputDeleteForward
  // too.
  if (b->mode == kInputDotted && p->text[size_t(p->caret) - 1] == u'.') return 0;
  p->text.erase(size_t(p->caret) - 1, 1);
  p->caret--;
  refreshShown(p);
  return 1;
}

int inputDeleteForward(Inputbox* b) {
  if (!b || !b->box) return 0;
  inputSetCaret(b, b->box->caret + 1);
  return inputBackspace(b);
}

int inputReplaceLast(Inputbox* b, char16_t c) {
  // Used for a repeated tap: the caret stays where it is and only the unit before it changes.
  if (!b || !b->box || b->box->caret <= 0) return 0;
  b->box->text[size_t(b->box->caret) - 1] = c;
  refreshShown(b->box);
  return 1;
}

int inputMultiTap(Inputbox* b, int32_t key, int64_t time) {
  if (!b || !b->box) return 0;
  InputboxPrivate* p = b->box;
  // caret > 0 tells the keyboard whether a repeated press has a character to replace.
  const TapAction action = mobileTap(p->keyboard, key, time, b->mode, p->caret > 0);
  int done = 0;
  switch (action.kind) {
    case TapAction::kInsert:
      done = inputInsert(b, action.character);
      break;
    case TapAction::kReplace:
      done = inputReplaceLast(b, action.character);
      break;
    case TapAction::kShift:
      // A shift toggle changes no text but still counts as handled.
      return 1;
    case TapAction::kNothing:
      return 0;
  }
  // A refused press must not leave the key pending: the next one would overwrite another character.
  if (!done) mobileForget(p->keyboard);
  return done;
}
