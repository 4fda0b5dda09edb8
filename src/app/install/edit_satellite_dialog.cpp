/*
 * Edits a satellite's name and signed position. classInit splits the stored hundredths into a
 * rounded, unsigned tenths text and an east/west option. editSatelliteValues reverses that on OK,
 * and accept then hands the result to the record's done callback with its userData.
 */
#include "app/install/edit_satellite_dialog.h"

#include <cstdlib>

#include "gui/theme/string_ids.h"

namespace {

// 1800 tenths is 180.0 degrees, the largest value the position row accepts.
constexpr int32_t kMaxTenths = 1800;

bool accept(Dialog* d) {
  auto* e = static_cast<EditSatelliteDialog*>(d);
  SatelliteFields fields;
  if (!editSatelliteValues(e, &fields)) return false;
  // done is optional; without it, OK still closes the dialog but the values go nowhere.
  if (e->done) e->done(fields, e->doneData);
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

const InputOption kSides[] = {{nullptr, STR_INST_EAST, 0}, {nullptr, STR_INST_WEST, 1}};

}  // namespace

int EditSatelliteDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<EditSatelliteRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = rec.titleId;
  dialog.width = kEditDialogWidth;
  dialog.height = 200;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<EditSatelliteDialog*>(self);
  d->original = rec.fields;
  d->done = rec.done;
  d->doneData = rec.userData;
  // Hundredths are rounded to the nearest tenth with the sign dropped: -1925 gives (1925 + 5) / 10
  // = 193, shown as "193".
  const std::string tenths = std::to_string((std::abs(rec.fields.position) + 5) / 10);
  const std::u16string position(tenths.begin(), tenths.end());
  const InputTextData name{rec.fields.name.c_str(), kInputAny, 24, 0};
  const InputTextData degrees{position.c_str(), kInputDigits, 4, 0};
  // Negative positions preselect index 1 (west); zero and positive positions preselect index 0
  // (east).
  const InputOptionData side{2, rec.fields.position < 0 ? 1 : 0, kSides};
  const InputRowRecord rows[kSatRows] = {{kLabelText, STR_NAME, nullptr, kRowText, &name},
                                         {kLabelText, STR_INST_ORBITAL_POSITION, nullptr, kRowText, &degrees},
                                         {kLabelText, STR_INST_POSITION, nullptr, kRowOptions, &side}};
  d->form = editFormInit(d, rows, kSatRows, handleKeys);
  return d->form != nullptr;
}

void EditSatelliteDialog::classDestroy(Object* self) {
  auto* d = static_cast<EditSatelliteDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

EditSatelliteDialog* editSatelliteNew(const EditSatelliteRecord* record) {
  return object_create<EditSatelliteDialog>(const_cast<EditSatelliteRecord*>(record));
}

bool editSatelliteValues(EditSatelliteDialog* d, SatelliteFields* out) {
  if (!d || !d->form) return false;
  std::u16string name = editFormText(d->form, kSatRowName);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  int32_t tenths = 0;
  if (name.empty() || !editFormNumber(d->form, kSatRowPosition, 0, kMaxTenths, &tenths)) return false;
  const bool west = editFormOption(d->form, kSatRowSide) == 1;
  // An unchanged position keeps its hundredths.
  int32_t position = tenths * 10;
  // When the entered tenths equal the rounded original, the original's hundredths are kept. For an
  // original of -1925, an entry of 193 keeps 1925, while 194 gives 1940.
  if ((std::abs(d->original.position) + 5) / 10 == tenths) position = std::abs(d->original.position);
  out->name = name;
  // West is stored as a negative position, east as a positive one.
  out->position = west ? -position : position;
  return true;
}
