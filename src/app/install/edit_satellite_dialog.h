#pragma once
// The editor of one satellite: its name, its orbital position in tenths of a degree and the side
// (east or west). OK hands the values on only when the name is given and the position is at most
// 180.0 degrees.
#include <cstdint>
#include <string>

#include "app/install/edit_form.h"

struct SatelliteFields {
  std::u16string name;
  int32_t position = 0;  // hundredths of a degree, east positive
};
using SatelliteEdited = void (*)(const SatelliteFields& fields, void* userData);

struct EditSatelliteRecord {
  int32_t titleId = 0;
  SatelliteFields fields;
  SatelliteEdited done = nullptr;  // only after OK with values that hold
  void* userData = nullptr;
};

enum EditSatelliteRow : int32_t { kSatRowName = 0, kSatRowPosition = 1, kSatRowSide = 2, kSatRows = 3 };

class EditSatelliteDialog : public Dialog {
 public:
  ORB_CLASS(EditSatelliteDialog, 147, Dialog)
  // The argument points to an EditSatelliteRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  SatelliteFields original;
  SatelliteEdited done = nullptr;
  void* doneData = nullptr;
};

EditSatelliteDialog* editSatelliteNew(const EditSatelliteRecord* record);
// The values of the form; false when they do not hold.
bool editSatelliteValues(EditSatelliteDialog* dialog, SatelliteFields* out);
