#pragma once
// The settings pages of the first-installation wizard that are one form each: the PIN code, the menu
// language, the TV format and the geographical location. OK stores the values in the configuration;
// EXIT leaves them. The main menu's settings open the language and location pages too.
#include "app/install/edit_form.h"
#include "gui/core/desktop.h"

class CodeDialog : public Dialog {
 public:
  ORB_CLASS(CodeDialog, 211, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

class LanguageDialog : public Dialog {
 public:
  ORB_CLASS(LanguageDialog, 111, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

class TVFormatDialog : public Dialog {
 public:
  ORB_CLASS(TVFormatDialog, 244, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

class GeographicalLocationDialog : public Dialog {
 public:
  ORB_CLASS(GeographicalLocationDialog, 116, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

// The menu languages the language page offers (the indices of the configuration).
constexpr int32_t kMenuLanguagesOffered = 11;

// Builds a page's form of rows in the dialog (already a Dialog) with the page's OK test.
InputTable* settingsPageForm(Dialog* page, const InputRowRecord* rows, int32_t count, HandleEvent handler);
// Opens a page on the Desktop with the focus; false when it cannot be built.
template <class Page>
bool settingsPageOpen() {
  Page* page = object_create<Page>();
  return page && desktopShowAndFocus(desktopGet(), page);
}
