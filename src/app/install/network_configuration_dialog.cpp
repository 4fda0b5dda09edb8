/*
 * Edits the five addresses of the stored network record, the one with the lowest id. kFields maps
 * each form row to a member of Network, both to fill the texts and to store the parsed values. OK
 * first parses all rows, and a single failure stores nothing. networkStoreEdited then, under the
 * store lock, replaces the stored record with an edited copy, or a new record with id 1 when none
 * exists, and restores the old one when adding or saving fails.
 */
#include "app/install/network_configuration_dialog.h"

#include "app/install/trans_manager_provider.h"
#include "gui/core/desktop.h"
#include "gui/theme/string_ids.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// Used only when no Network record is stored yet.
constexpr uint32_t kNetworkId = 1;  // the box's settings when it has none yet
constexpr int32_t kRows = 5;
const int32_t kLabels[kRows] = {STR_INST_ADDRESS, STR_INST_NETMASK, STR_INST_GATEWAY, STR_INST_DNS1, STR_INST_DNS2};

// Same order as kLabels and as the form rows.
uint32_t Network::*const kFields[kRows] = {&Network::address, &Network::netmask, &Network::gateway, &Network::dns1,
                                           &Network::dns2};

// The stored record (the lowest id), or null.
RecordRef<Network> storedNetwork() { return Records<Network>::findFirst(nullptr); }

bool accept(Dialog* d) {
  InputTable* form = static_cast<NetworkConfigurationDialog*>(d)->form;
  uint32_t values[kRows] = {};
  for (int32_t row = 0; row < kRows; row++)
    if (!parseAddress(editFormText(form, row), &values[row])) return false;
  return networkStoreEdited(
      [](Network* record, const void* v) {
        for (int32_t row = 0; row < kRows; row++) record->*kFields[row] = static_cast<const uint32_t*>(v)[row];
      },
      values);
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

int NetworkConfigurationDialog::classInit(Object* self, void*) {
  DialogRecord dialog;
  dialog.titleId = STR_NETWORK_SETTINGS;
  dialog.width = kEditDialogWidth;
  dialog.height = 260;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<NetworkConfigurationDialog*>(self);
  RecordRef<Network> stored = storedNetwork();
  // The texts and row data must outlive editFormInit, so they stay alive until the end of
  // classInit.
  std::u16string texts[kRows];
  InputTextData data[kRows];
  InputRowRecord rows[kRows];
  for (int32_t row = 0; row < kRows; row++) {
    // Without a stored record every row starts from the address 0.
    texts[row] = addressText(stored ? stored.get()->*kFields[row] : 0);
    // 15 characters is the length of the longest dotted quad, four 3-digit parts and three dots.
    data[row] = {texts[row].c_str(), kInputDotted, 15, 0};
    rows[row] = {kLabelText, kLabels[row], nullptr, kRowText, &data[row]};
  }
  d->form = editFormInit(d, rows, kRows, handleKeys);
  return d->form != nullptr;
}

void NetworkConfigurationDialog::classDestroy(Object* self) {
  auto* d = static_cast<NetworkConfigurationDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

bool networkConfigurationOpen() {
  NetworkConfigurationDialog* d = object_create<NetworkConfigurationDialog>();
  // False when either creating or showing the dialog fails.
  return d && desktopShowAndFocus(desktopGet(), d);
}

bool networkStoreEdited(void (*edit)(Network* record, const void* values), const void* values) {
  storeLock();
  RecordRef<Network> stored = storedNetwork();
  // The edit works on a copy, so the stored record stays unchanged until the copy is ready.
  Network* record =
      stored ? static_cast<Network*>(kindCopyRecord(kindOf<Network>(), stored.get())) : recordNew<Network>(kNetworkId);
  bool ok = record != nullptr;
  if (ok) {
    edit(record, values);
    // The old record is removed before the copy is added, so only one Network record is in the
    // list at a time.
    if (stored) Records<Network>::remove(stored.get());
    ok = Records<Network>::add(record) && Records<Network>::save();
    // When adding or saving fails, the copy leaves the list and the old record goes back.
    if (!ok && stored) {
      Records<Network>::remove(record);
      Records<Network>::add(stored);
    }
    // On success the copy is not deleted here, because it is now in the list.
    if (!ok) object_delete(record);
  }
  storeUnlock();
  return ok;
}
