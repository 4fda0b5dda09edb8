/*
 * Builds the one-row update settings form and handles its keys. OK reads the chosen method, stores
 * it as the configuration's update mode through settingsStore, closes with 1 and opens the
 * progress dialog for that mode. The cancel keys close with 0, and every other event goes to the
 * default dialog handler.
 */
#include "app/update/ota_dialog.h"

#include "app/menus/settings_form.h"
#include "app/update/ota_job.h"
#include "app/update/ota_progress.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"

namespace {

constexpr int32_t kFormWidth = 620, kValueX = 250;

int keys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<OTADialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyOk) {
    int32_t mode = kOtaBroadcast;
    formRowValue(d->form, 0, &mode);
    Configuration* copy = configCopy();
    if (copy) copy->update.mode = uint32_t(mode);
    // If the store fails, the key is consumed and the dialog stays open with the choice unchanged.
    if (!settingsStore(copy)) return 1;
    dialogClose(d, 1);
    // The mode is passed by address as the creation argument; the progress dialog is shown only if
    // it was created.
    if (auto* progress = object_create<OTAProgressDialog>(&mode)) desktopShowAndFocus(desktopGet(), progress);
    return 1;
  }
  if (settingsCancelKey(event)) {
    dialogClose(d, 0);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

const std::vector<InputOption>& otaMethods() {
  static const std::vector<InputOption> methods = {
      {nullptr, STR_UPDATE_BROADCAST, kOtaBroadcast},        {nullptr, STR_UPDATE_USB, kOtaUsbDownload},
      {nullptr, STR_UPDATE_SERIAL, kOtaSerialDownload},      {nullptr, STR_UPDATE_NETWORK, kOtaNetworkDownload},
      {nullptr, STR_UPDATE_SEND_DATABASE, kOtaSendDatabase}, {nullptr, STR_UPDATE_SEND_BACKUP, kOtaSendBackup},
      {nullptr, STR_UPDATE_SEND_SOFTWARE, kOtaSendSoftware}, {nullptr, STR_UPDATE_SEND_ALL, kOtaSendAll},
  };
  return methods;
}

int OTADialog::classInit(Object* self, void*) {
  auto* d = static_cast<OTADialog*>(self);
  DialogRecord r;
  r.titleId = STR_MENU_UPDATE;
  // The dialog is 40 pixels wider than the form, as a margin around it.
  r.width = kFormWidth + 40;
  r.height = 160;
  if (!object_initAsParent(d, &r, kClassId)) return 0;
  SettingRow row;
  row.labelId = STR_UPDATE_METHOD;
  row.options = otaMethods();
  // The row reads the stored update mode, so the form opens on the method that is currently
  // configured.
  row.get = [](const ConfigValues& v) { return int32_t(v.update.mode); };
  const InputOptionData data = settingOptions(row, configValuesNow());
  const InputRowRecord rows[] = {{kLabelText, STR_UPDATE_METHOD, nullptr, kRowOptions, &data}};
  d->form = settingsFormInit(d, rows, 1, kFormWidth, kValueX, keys);
  return d->form != nullptr;
}

void OTADialog::classDestroy(Object* self) {
  auto* d = static_cast<OTADialog*>(self);
  widgetDestroy(d->form);
  // Cleared so that shownText after destruction returns an empty string.
  d->form = nullptr;
}

std::string OTADialog::shownText() const { return form ? form->shownText() : std::string(); }
