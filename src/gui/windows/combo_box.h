#pragma once
// A one-line control showing its current option; its activation key opens a pop-up menu of the
// options in a dialog at its own place, and choosing one makes it current and calls back.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/look.h"
#include "gui/core/widget.h"
#include "gui/windows/menu_entry.h"

class ComboBox;
class Dialog;
class Menu;
using ComboCallback = void (*)(ComboBox* combo, int32_t value, void* userData);

struct ComboRecord {
  int32_t unused = 0;
  int32_t width = 0;
  int32_t count = 0;
  int32_t key = kKeyOk;  // the activation key
  int32_t titleId = 0;
  const MenuEntry* options = nullptr;
  ComboCallback selected = nullptr;
  void* userData = nullptr;
};

class ComboBoxLook : public Look {
 public:
  ORB_CLASS(ComboBoxLook, 32, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange*) override { return repaint(w, gc); }
};

class ComboBox : public Widget {
 public:
  ORB_CLASS(ComboBox, 33, Widget)
  // The argument points to a ComboRecord; none, or no options, fails.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);               // an open pop-up goes with it
  void resize(int32_t width, int32_t height) override;  // a height of -1: NORMAL font size + 16
  std::string shownText() const override;

  std::vector<MenuEntry> options;
  int32_t key = kKeyOk;
  int32_t selected = 0;
  int32_t titleId = 0;
  ComboCallback callback = nullptr;
  void* userData = nullptr;
  Dialog* popUp = nullptr;  // while open
  Menu* popUpMenu = nullptr;
};

ComboBox* comboNew(const ComboRecord* record);
int comboHandleEvent(EventListener* self, const UiEvent* event);
int32_t comboSelected(const ComboBox* combo);
void comboSelect(ComboBox* combo, int32_t index);  // no callback
// The icon drawn at the right: the key cap of the activation key (OK or LIST), or none.
int32_t comboIcon(const ComboBox* combo);
