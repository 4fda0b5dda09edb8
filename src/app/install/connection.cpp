/*
 * Builds a one-row dialog for choosing how the tuners are wired. OK reads the chosen option value
 * into a fresh configuration copy and stores it through configFormStore. connectionOpen creates
 * the dialog and shows it focused on the desktop.
 */
#include "app/install/connection.h"

#include "app/install/config_form.h"
#include "gui/core/desktop.h"
#include "gui/theme/string_ids.h"

namespace {

// The option values are what gets stored, 0 or 2; classInit maps the stored value back to the
// row's index.
const InputOption kWirings[] = {{nullptr, STR_INST_SEPARATE_CABLES, 0}, {nullptr, STR_INST_ONE_CABLE, 2}};

bool accept(Dialog* d) {
  Configuration* copy = configCopy();
  // Without a copy nothing is stored, and the dialog stays open with the invalid-values notice.
  if (!copy) return false;
  copy->tunerConfiguration = int16_t(editFormOption(static_cast<Connection*>(d)->form, 0));
  return configFormStore(copy) == 1;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

int Connection::classInit(Object* self, void*) {
  DialogRecord dialog;
  dialog.titleId = STR_INST_TUNER_CONNECTION;
  dialog.width = kEditDialogWidth;
  dialog.height = 160;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<Connection*>(self);
  RecordRef<Configuration> config = configGet();
  // Index 1 is preselected only when a configuration exists and holds 2; any other stored value,
  // or no configuration, shows index 0.
  const InputOptionData wiring{2, config && config->tunerConfiguration == 2 ? 1 : 0, kWirings};
  const InputRowRecord rows[] = {{kLabelText, STR_INST_TUNER_CONNECTION, nullptr, kRowOptions, &wiring}};
  d->form = editFormInit(d, rows, 1, handleKeys);
  return d->form != nullptr;
}

void Connection::classDestroy(Object* self) {
  auto* d = static_cast<Connection*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

bool connectionOpen() {
  Connection* d = object_create<Connection>();
  return d && desktopShowAndFocus(desktopGet(), d);
}
