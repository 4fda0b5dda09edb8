/*
 * Builds and runs message prompts. classInit turns a PromptRecord into a button list, sizes the
 * prompt to its message and attaches it to the Desktop. promptHandleEvent answers a matching
 * button key with that button's index, or a tick with the stored time-out answer; both go through
 * promptFinish, which hides the prompt, runs the callback once and destroys the prompt if it still
 * lives. focusedQuestion walks up from the Desktop's focus to find an open question; it is used to
 * test for one and to keep it above a window shown beneath it. The look draws the frame, the
 * button row along the bottom and the wrapped message above it.
 */
#include "gui/windows/message_prompt.h"

#include <algorithm>

#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/live_objects.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/windows/windows_text.h"

namespace {

// Applied to all four insets and subtracted on both sides when the text room is measured.
constexpr int32_t kInset = 8;
constexpr int32_t kTextExtra = 64;  // above and below the message: the button row and margins

// A notice, or any unknown type, gets no buttons. A custom type copies the caller's array, and is
// empty when the pointer is null or the count is not positive. Yes/no use the same key caps and
// keys as OK/cancel, so answer 0 means OK or yes and answer 1 means cancel or no.
std::vector<PromptButton> buttonsOf(const PromptRecord& r) {
  // The key caps of OK (71) and EXIT (70) beside captions in the menu language.
  constexpr int32_t kOkCap = 71, kExitCap = 70;
  const PromptButton ok{resString(STR_OK), kOkCap, kKeyOk};
  const PromptButton cancel{resString(STR_PROMPT_CANCEL), kExitCap, kKeyExit};
  const PromptButton yes{resString(STR_YES), kOkCap, kKeyOk};
  const PromptButton no{resString(STR_NO), kExitCap, kKeyExit};
  switch (r.type) {
    case kPromptOk:
      return {ok};
    case kPromptOkCancel:
      return {ok, cancel};
    case kPromptYesNo:
      return {yes, no};
    case kPromptYesNoRed:
      // A third button, reached by kKeyColour1, answers 2.
      return {yes, no, {resString(STR_PROMPT_CANCEL), 72, kKeyColour1}};
    case kPromptCustom:
      if (r.buttons && r.buttonCount > 0) return {r.buttons, r.buttons + r.buttonCount};
      return {};
    default:
      return {};
  }
}

// Returns 0 when there is no frame or the piece has no image.
int32_t cornerWidth(const FrameSet* frame, int piece) {
  const Image* image = frame ? frame->pieces[piece] : nullptr;
  return image ? image->width : 0;
}

// The width at which every button's icon and caption fit its equal share of the button row (the row
// runs from 16 pixels inside the frame to 16 before its end), within the screen.
int32_t widthForButtons(const MessagePrompt* p, int32_t width) {
  if (p->buttons.empty()) return width;
  constexpr int32_t kIconCell = 32, kGap = 8, kScreenMargin = 40;
  int32_t widest = 0;
  for (const PromptButton& b : p->buttons) widest = std::max(widest, textWidth(b.caption, themeFont(kFontSmall)));
  // For example, 2 buttons with a widest caption of 60 need 16 + 32 + 2 * (32 + 60 + 8) = 248.
  // With width 364 the result stays 364. The result is never below the given width and grows at
  // most to the screen width less 80.
  const int32_t needed = 2 * kInset + 32 + int32_t(p->buttons.size()) * (kIconCell + widest + kGap);
  return std::max(width, std::min(needed, kDesktopWidth - 2 * kScreenMargin));
}

// Lays the message out: NORMAL font, or SMALL when that would be taller than the screen allows.
void layOut(MessagePrompt* p, int32_t width) {
  width = widthForButtons(p, width);
  const FrameSet* frame = themePromptFrame(promptKind(p));
  // The text room is the width less both insets and the widths of the top-left and top-right frame
  // corners.
  const int32_t room = width - 2 * kInset - cornerWidth(frame, kPieceTL) - cornerWidth(frame, kPieceTR);
  p->font = kFontNormal;
  int32_t lines = countLines(themeFont(kFontNormal), p->text.c_str(), room);
  // For example, 18 lines of 24 pixels give 432 + 64 = 496, which is over 480, so the message is
  // laid out again in the small font. Even then the height is capped at 480.
  if (lines * font_lineHeight(themeFont(kFontNormal)) + kTextExtra > kPromptMaxHeight) {
    p->font = kFontSmall;
    lines = countLines(themeFont(kFontSmall), p->text.c_str(), room);
  }
  int32_t height = lines * font_lineHeight(themeFont(p->font)) + kTextExtra;
  if (height > kPromptMaxHeight) height = kPromptMaxHeight;
  widgetResize(p, width, height);
}

// The `closed` flag makes later keys, ticks or close requests do nothing. The serial is read
// before the callback, which may destroy the prompt; live_find then confirms this same object
// still exists before it is destroyed here.
void promptFinish(MessagePrompt* p, int32_t answer, bool callBack) {
  if (p->closed) return;
  p->closed = 1;
  const uint32_t serial = p->serial;
  widgetHide(p);
  if (callBack && p->callback) p->callback(p, answer, p->userData);
  if (live_find(serial) == p) widgetDestroy(p);
}

}  // namespace

int MessagePrompt::classInit(Object* self, void* argument) {
  HandleEvent handler = promptHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* p = static_cast<MessagePrompt*>(self);
  // A missing argument gives a default record: a notice with empty text and width 364.
  const PromptRecord record = argument ? *static_cast<PromptRecord*>(argument) : PromptRecord{};
  // Each prompt owns its look; classDestroy deletes it.
  if (!(p->ownLook = object_create<MessagePromptLook>())) return 0;
  p->text = record.text ? record.text : u"";
  p->callback = record.callback;
  p->userData = record.userData;
  p->buttons = buttonsOf(record);
  for (int32_t& inset : p->insets) inset = kInset;
  widgetSetLook(p, p->ownLook);
  layOut(p, record.width > 0 ? record.width : kPromptWidth);
  // The record's offset is added to the layer the prompt already has.
  containerSetLayer(p, p->layer + record.layerOffset);
  containerAttach(desktopGet(), p);
  return 1;
}

void MessagePrompt::classDestroy(Object* self) {
  auto* p = static_cast<MessagePrompt*>(self);
  // Ticks are stopped first so no time-out event reaches a prompt being destroyed.
  ticksStop(p);
  object_delete(p->ownLook);
  p->ownLook = nullptr;
}

std::string MessagePrompt::shownText() const { return windowsUtf8(text.c_str()); }

// Only text, callback and user data are taken from the caller. The type is forced to yes/no, and
// the other fields keep their defaults (width 0 → 364, layer offset 0) before the parent's init
// runs.
int Prompt::classInit(Object* self, void* argument) {
  PromptRecord record;
  if (argument) {
    const auto& given = *static_cast<PromptRecord*>(argument);
    record.text = given.text;
    record.callback = given.callback;
    record.userData = given.userData;
  }
  record.type = kPromptYesNo;
  return object_initAsParent(self, &record, kClassId);
}

int promptHandleEvent(EventListener* self, const UiEvent* event) {
  auto* p = static_cast<MessagePrompt*>(self);
  switch (event->kind) {
    case kEventKey:
      // A notice, or a key that is not a press, goes to the container. A pressed key that matches
      // no button returns 0 without reaching it.
      if (p->buttons.empty() || event->p[1] != kKeyPressed) break;
      for (size_t i = 0; i < p->buttons.size(); i++)
        if (p->buttons[i].key == event->p[0]) {
          promptFinish(p, int32_t(i), true);
          return 1;
        }
      return 0;
    case kEventTick:
      // Unlike a key, a tick answers with timeoutAnswer, which is a key code rather than an index.
      promptFinish(p, p->timeoutAnswer, true);
      return 1;
    case kEventHidden:
      // Hiding stops the repeating ticks, so a hidden prompt cannot time out.
      ticksStop(p);
      break;
    case kEventClosePopUps:
      // Every pop-up hears it: the prompt goes quietly and lets the others go too.
      promptFinish(p, 0, false);
      return 0;
    default:
      break;
  }
  return containerHandleEvent(self, event);
}

MessagePrompt* promptCreate(const PromptRecord* record, int32_t layerOffset) {
  // The given offset is added to the record's own offset; a null record gives an empty notice.
  PromptRecord r = record ? *record : PromptRecord{};
  r.layerOffset += layerOffset;
  return object_create<MessagePrompt>(&r);
}

Prompt* promptYesNo(const char16_t* text, PromptCallback callback, void* userData) {
  PromptRecord r;
  r.text = text;
  r.callback = callback;
  r.userData = userData;
  return object_create<Prompt>(&r);
}

int promptSetTimeout(MessagePrompt* p, int32_t seconds, int32_t buttonIndex) {
  if (!p) return 0;
  // 0 and -1 stop the time-out; any other negative value fails. Seconds become milliseconds, so 5
  // becomes 5000.
  if (seconds == 0 || seconds == -1) {
    ticksStop(p);
    return 1;
  }
  if (seconds < 0) return 0;
  // A notice has no button to name: whatever the index, it closes with the answer 0.
  if (p->buttons.empty()) {
    p->timeoutAnswer = 0;
    return ticksStartEvery(p, seconds * 1000);
  }
  if (buttonIndex < 0 || size_t(buttonIndex) >= p->buttons.size()) return 0;
  // Stores the button's key code, not its index: index 0 of an OK prompt stores kKeyOk.
  p->timeoutAnswer = p->buttons[size_t(buttonIndex)].key;
  return ticksStartEvery(p, seconds * 1000);
}

void promptSetText(MessagePrompt* p, const char16_t* text) {
  if (!p) return;
  p->text = text ? text : u"";
  // Relays the text out at the default width, not the width the record was created with.
  layOut(p, kPromptWidth);
}

int32_t promptKind(const MessagePrompt* p) { return p && !p->buttons.empty() ? 1 : 0; }

namespace {

// The first MessagePrompt found on the way up decides the result. It counts only if it has
// buttons, is not closed and is shown; otherwise the result is null even if an outer prompt would
// qualify.
MessagePrompt* focusedQuestion() {
  Desktop* desktop = desktopPeek();
  for (Widget* w = desktop ? desktopFocus(desktop) : nullptr; w; w = widgetParent(w))
    if (auto* p = object_as<MessagePrompt>(w))
      return promptKind(p) == 1 && !p->closed && widgetIsShown(p) ? p : nullptr;
  return nullptr;
}

}  // namespace

bool promptQuestionHasFocus() { return focusedQuestion() != nullptr; }

bool promptShowBeneathQuestion(Widget* w) {
  MessagePrompt* question = focusedQuestion();
  if (!question || !w) return false;
  // Raised first: the window's painting as it shows is then covered where the question lies.
  if (WidgetContainer* parent = widgetParent(question)) containerRaise(parent, question);
  widgetShow(w);
  return true;
}

int MessagePromptLook::draw(Widget* w, GraphicsContext* gc) {
  auto* p = object_as<MessagePrompt>(w);
  if (!p) return 0;
  const Rect r = widgetRect(p);
  const int32_t kind = promptKind(p);
  const FrameSet* frame = themePromptFrame(kind);
  // A frame with a top piece is drawn as a framed box. Otherwise a fallback band 16 pixels wide
  // surrounds a fill in the prompt colour.
  if (frame && frame->pieces[kPieceT]) {
    drawFramedBox(gc, frame, r, themePromptColour(kind));
  } else {
    constexpr int32_t kBand = 16;
    gc_fillRect(gc, r.x, r.y, r.width, r.height, themePromptFallback(kind));
    gc_fillRect(gc, r.x + kBand, r.y + kBand, r.width - 2 * kBand, r.height - 2 * kBand, themePromptColour(kind));
  }
  const uint32_t colour = themeColour(7, 0);
  if (!p->buttons.empty()) {
    const int32_t count = int32_t(p->buttons.size());
    const int32_t inner = r.width - p->insets[0] - p->insets[2];
    // Each button gets an equal share of the inner width less 32. At width 364 with insets of 8
    // and two buttons: (348 − 32) / 2 = 158 each. Cells start 16 pixels in, 48 above the bottom,
    // and are 32 high.
    const int32_t each = (inner - 32) / count;
    GcFontScope font(gc, themeFont(kFontSmall));
    for (int32_t i = 0; i < count; i++) {
      const PromptButton& b = p->buttons[size_t(i)];
      const Rect cell{r.x + 16 + i * each, r.y + r.height - 48, each, 32};
      // A negative icon draws nothing. Otherwise a theme image is used, or the key glyph when the
      // theme has none. The caption always starts 32 pixels to the right.
      if (b.icon >= 0) {
        if (const Image* icon = themeIcon(b.icon))
          drawImageAligned(gc, icon, cell, kAlignStart, kAlignCentre);
        else
          drawKeyGlyph(gc, b.icon, cell, kAlignStart, kAlignCentre);
      }
      drawText(gc, b.caption, Rect{cell.x + 32, cell.y, each - 32, 32}, kAlignStart, kAlignCentre, colour);
    }
  }
  GcFontScope font(gc, themeFont(p->font));
  // The text area starts 8 pixels below the top inset and leaves 40 pixels at the bottom for the
  // button row when there are buttons.
  const Rect text{r.x + p->insets[0], r.y + 8 + p->insets[1], r.width - p->insets[0] - p->insets[2],
                  r.height - 8 - p->insets[1] - p->insets[3] - (p->buttons.empty() ? 0 : 40)};
  drawTextWrapped(gc, p->text.c_str(), text, kAlignCentre, colour);
  return 1;
}
