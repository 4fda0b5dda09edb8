#pragma once
// The bar that collects a channel number typed on the digit keys while watching (mode 0), or a name
// to search for with multi-tap letters (mode 1). The screen hands it the keys (digitBarHandleEvent).
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/look.h"
#include "gui/core/widget.h"
#include "gui/windows/channel_entry_hook.h"

class MobileKeyboard;

constexpr int32_t kDigitBarX = 64, kDigitBarY = 48;
constexpr int32_t kDigitBarNumberMs = 2000;
constexpr int32_t kDigitBarSearchMs = 10000;
constexpr int32_t kDigitBarSearchChars = 8;
constexpr int32_t kDigitBarResultRows = 8;
constexpr int32_t kDigitBarRowHeight = 32;
constexpr int32_t kEventNoSuchChannel = 15;

class DigitBarLook : public Look {
 public:
  ORB_CLASS(DigitBarLook, 36, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

class DigitBar : public Widget {
 public:
  ORB_CLASS(DigitBar, 37, Widget)
  // The argument, when given, points to the digit count (int32_t; default 5, 0 fails).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;

  int32_t digitCount = 5;
  int32_t limit = 100000;  // 10 ^ digit count
  std::vector<uint8_t> digits;
  int32_t number = 0;
  int32_t mode = 0;  // 0 number entry, 1 name search
  MobileKeyboard* keyboard = nullptr;
  std::vector<DigitBarChannels::Found> results;
  std::u16string search;
  int32_t resultCursor = 0;
  int32_t firstResult = 0;
  int32_t finished = 0;
};

DigitBar* digitBarNew(int32_t digitCount = 5);
int digitBarHandleEvent(EventListener* self, const UiEvent* event);
// Starts a name search (mode 1) or goes back to number entry (mode 0).
void digitBarSetMode(DigitBar* bar, int32_t mode);
// The bar's size in number entry (the digit images, or the plain box).
Rect digitBarNumberRect(const DigitBar* bar);
