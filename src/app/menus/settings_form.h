#pragma once
// What the settings pages share: a dialog holding one form whose option rows stand for fields of the
// configuration, and the store that writes a changed copy safely, puts it into effect and flushes
// the file store.
#include <cstdint>
#include <vector>

#include "gui/tables/input_table.h"
#include "gui/windows/dialog.h"
#include "store/config/config.h"

// An option row over one configuration field: the label, the choices (caption -> stored value) and
// how the field is read and written.
struct SettingRow {
  int32_t labelId = 0;
  std::vector<InputOption> options;
  int32_t (*get)(const ConfigValues& values) = nullptr;
  void (*set)(ConfigValues& values, int32_t value) = nullptr;
};

// The stored values (the defaults when there is no record).
ConfigValues configValuesNow();

// The option data of a row on the stored values: the choice holding the value (else the first).
InputOptionData settingOptions(const SettingRow& row, const ConfigValues& values);
// Writes the chosen value of each of `rows` (form row i holds rows[i]) into `values`.
void settingsCollect(InputTable* form, const std::vector<SettingRow>& rows, ConfigValues& values);

// Builds the form in the dialog (already initialised as a Dialog), sizes the dialog to it, gives
// it the focus and installs the page's handler. Null when the form cannot be built.
InputTable* settingsFormInit(Dialog* dialog, const InputRowRecord* rows, int32_t count, int32_t width, int32_t valueX,
                             HandleEvent handler);

// Stores the copy as the configuration (replacing the file only once the new one is whole), puts
// what changed into effect and asks the file store to flush without waiting; the copy is destroyed.
// 1 when stored; otherwise (no copy, or the file could not be written) a message says that nothing
// was changed, and 0: the page then stays open.
int settingsStore(Configuration* copy);
// Drops the configuration held in memory so that it is read again from its file, and puts it into
// effect again (what a cancelled page may have applied at once).
void settingsReload();

// A page's cancel keys: BACK, EXIT and MENU pressed.
bool settingsCancelKey(const UiEvent* event);
