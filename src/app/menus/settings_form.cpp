/*
 * Helpers shared by the settings pages. A page reads the values with configValuesNow and turns
 * each SettingRow into option data with settingOptions. It builds its single form with
 * settingsFormInit. On OK it collects the form into a configCopy, which settingsStore then stores
 * and deletes.
 */
#include "app/menus/settings_form.h"

#include "devices/flash/flash_store.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"

ConfigValues configValuesNow() {
  RecordRef<Configuration> config = configGet();
  if (config) return *config.get();
  ConfigValues values;
  configSetDefaults(values, configProfile());
  return values;
}

InputOptionData settingOptions(const SettingRow& row, const ConfigValues& values) {
  InputOptionData data;
  data.count = int32_t(row.options.size());
  data.options = row.options.data();
  const int32_t value = row.get(values);
  for (int32_t i = 0; i < data.count; i++)
    if (row.options[size_t(i)].value == value) data.current = i;
  return data;
}

void settingsCollect(InputTable* form, const std::vector<SettingRow>& rows, ConfigValues& values) {
  for (size_t i = 0; i < rows.size(); i++) {
    int32_t value = 0;
    // Rows without a setter, or rows the form gives no value for, leave the field unchanged.
    if (rows[i].set && formRowValue(form, int32_t(i), &value)) rows[i].set(values, value);
  }
}

InputTable* settingsFormInit(Dialog* d, const InputRowRecord* rows, int32_t count, int32_t width, int32_t valueX,
                             HandleEvent handler) {
  InputTableRecord r;
  r.rowCount = count;
  r.rows = rows;
  r.width = width;
  r.valueX = valueX;
  r.rowHeight = 32;
  InputTable* form = formNew(&r);
  if (!form) return nullptr;
  containerRemoveChild(desktopGet(), form);
  // OK and exit no longer close the dialog by themselves, so the page handler decides when it
  // closes.
  d->okCloses = 0;
  d->exitCloses = 0;
  d->handleEvent = handler;
  dialogFitContent(d, width + 16, widgetRect(form).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, form, inner.x + (inner.width - width) / 2, inner.y + 4);
  containerSetFocusChild(d, form);
  return form;
}

int settingsStore(Configuration* copy) {
  const int stored = configStoreAndApply(copy);
  if (!stored) {
    // The configuration kept its old values, in the file and in memory. The page stays open.
    PromptRecord r;
    r.text = resString(STR_SAVE_FAILED);
    r.type = kPromptOk;
    if (MessagePrompt* p = promptCreate(&r, 2)) desktopShowAndFocus(desktopGet(), p);
  }
  // The store is flushed only after success, while the copy is deleted either way, so callers must
  // not touch it afterwards.
  if (stored) flash_flush(0);
  object_delete(copy);
  return stored;
}

void settingsReload() {
  // The old copy is taken before the reopen so that configApplyChanges can compare it with the
  // record read again.
  Configuration* old = configCopy();
  configReopen();
  RecordRef<Configuration> now = configGet();
  configApplyChanges(now.get(), old);
  object_delete(old);
}

bool settingsCancelKey(const UiEvent* event) {
  return event->kind == kEventKey && event->p[1] == kKeyPressed && (event->p[0] == kKeyBack || isExitKey(event->p[0]));
}
