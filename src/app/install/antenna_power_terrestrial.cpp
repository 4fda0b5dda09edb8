/*
 * A one-row dialog that switches the supply to a terrestrial antenna on or off. classInit starts
 * the row on the stored configuration. OK (accept) writes the choice into a copy of the
 * configuration and stores it through configFormStore.
 */
#include "app/install/antenna_power_terrestrial.h"

#include "app/install/config_form.h"
#include "gui/core/desktop.h"
#include "gui/theme/string_ids.h"

namespace {

// Each option's index equals its value, so classInit can give the current index as 0 or 1
// directly.
const InputOption kSupply[] = {{nullptr, STR_INST_OFF, 0}, {nullptr, STR_INST_ON, 1}};

// The change goes into a copy of the configuration. The result is true only when configFormStore
// returns 1; false when no copy could be made or the store failed.
bool accept(Dialog* d) {
  Configuration* copy = configCopy();
  if (!copy) return false;
  copy->antennaSupply = int16_t(editFormOption(static_cast<AntennaPowerTerrestrial*>(d)->form, 0));
  return configFormStore(copy) == 1;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

int AntennaPowerTerrestrial::classInit(Object* self, void*) {
  DialogRecord dialog;
  dialog.titleId = STR_ANTENNA_POWER;
  dialog.width = kEditDialogWidth;
  dialog.height = 160;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<AntennaPowerTerrestrial*>(self);
  RecordRef<Configuration> config = configGet();
  // A missing configuration, or an antennaSupply of 0, starts the row on "off"; any other supply
  // value starts it on "on".
  const InputOptionData supply{2, config && config->antennaSupply != 0 ? 1 : 0, kSupply};
  const InputRowRecord rows[] = {{kLabelText, STR_ANTENNA_POWER, nullptr, kRowOptions, &supply}};
  d->form = editFormInit(d, rows, 1, handleKeys);
  return d->form != nullptr;
}

void AntennaPowerTerrestrial::classDestroy(Object* self) {
  auto* d = static_cast<AntennaPowerTerrestrial*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

// False when the dialog cannot be created or shown.
bool antennaPowerOpen() {
  AntennaPowerTerrestrial* d = object_create<AntennaPowerTerrestrial>();
  return d && desktopShowAndFocus(desktopGet(), d);
}
