/*
 * A four-row numeric form edits the streaming ports, setting and mode held in the first network
 * record. The form starts from that record's values, or from the defaults when there is none. On
 * OK, streamingValues reads each row within its limits, and only if every row passes does accept
 * write all four into the network record through networkStoreEdited.
 */
#include "app/install/streaming_configuration_dialog.h"

#include <string>

#include "app/install/network_configuration_dialog.h"
#include "gui/core/desktop.h"
#include "gui/theme/string_ids.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// The row order is the form's row order. kLabels, kLimits and kFields are indexed by it, so they
// must follow it.
enum Row : int32_t { kRowPort1, kRowPort2, kRowSetting, kRowMode, kRowCount };
constexpr int32_t kMaxPort = 65535, kMaxSetting = 255, kMaxMode = 9;
const int32_t kLabels[kRowCount] = {STR_INST_STREAM_PORT1, STR_INST_STREAM_PORT2, STR_INST_STREAM_SETTING,
                                    STR_INST_STREAM_MODE};
// Each row's minimum and maximum: ports 1..65535, setting 0..255, mode 0..9.
const int32_t kLimits[kRowCount][2] = {{1, kMaxPort}, {1, kMaxPort}, {0, kMaxSetting}, {0, kMaxMode}};
// Member pointers let one loop both fill the form from a StreamingFields and read it back.
uint32_t StreamingFields::*const kFields[kRowCount] = {&StreamingFields::port1, &StreamingFields::port2,
                                                       &StreamingFields::setting, &StreamingFields::mode};

std::u16string numberText(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Any value out of range returns false before the record is touched. The captureless lambda gets
// the values through the void pointer.
bool accept(Dialog* d) {
  StreamingFields f;
  if (!streamingValues(static_cast<StreamingConfigurationDialog*>(d), &f)) return false;
  return networkStoreEdited(
      [](Network* record, const void* v) {
        const auto& fields = *static_cast<const StreamingFields*>(v);
        record->value28 = fields.port1;
        record->value32 = fields.port2;
        record->value36 = fields.setting;
        record->mode = fields.mode;
      },
      &f);
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

// Without a record the member defaults stay.
StreamingFields streamingFieldsOf(const Network* n) {
  StreamingFields f;
  if (n) f = {n->value28, n->value32, n->value36, n->mode};
  return f;
}

int StreamingConfigurationDialog::classInit(Object* self, void*) {
  DialogRecord dialog;
  dialog.titleId = STR_STREAMING_SETTINGS;
  dialog.width = kEditDialogWidth;
  dialog.height = 220;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<StreamingConfigurationDialog*>(self);
  // The first stored network record is the one edited.
  RecordRef<Network> stored = Records<Network>::findFirst(nullptr);
  const StreamingFields f = streamingFieldsOf(stored ? stored.get() : nullptr);
  std::u16string texts[kRowCount];
  InputTextData data[kRowCount];
  InputRowRecord rows[kRowCount];
  for (int32_t row = 0; row < kRowCount; row++) {
    texts[row] = numberText(f.*kFields[row]);
    data[row] = {texts[row].c_str(), kInputDigits, 5, 0};
    rows[row] = {kLabelText, kLabels[row], nullptr, kRowText, &data[row]};
  }
  // Initialisation succeeds only when the form was built.
  d->form = editFormInit(d, rows, kRowCount, handleKeys);
  return d->form != nullptr;
}

void StreamingConfigurationDialog::classDestroy(Object* self) {
  auto* d = static_cast<StreamingConfigurationDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

bool streamingConfigurationOpen() {
  StreamingConfigurationDialog* d = object_create<StreamingConfigurationDialog>();
  return d && desktopShowAndFocus(desktopGet(), d);
}

// Stops at the first row that fails its limits and leaves *out unchanged. For example, port1 at 0
// is below its minimum of 1 and returns false.
bool streamingValues(StreamingConfigurationDialog* d, StreamingFields* out) {
  if (!d || !d->form) return false;
  StreamingFields f;
  for (int32_t row = 0; row < kRowCount; row++) {
    int32_t value = 0;
    if (!editFormNumber(d->form, row, kLimits[row][0], kLimits[row][1], &value)) return false;
    f.*kFields[row] = uint32_t(value);
  }
  *out = f;
  return true;
}
