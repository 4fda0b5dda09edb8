#pragma once
// The positioner settings of one LNB that are not positions: the limits of a DiSEqC 1.2 motor
// (`EditMotorDialog`) and the offset a USALS positioner adds to every satellite's position before the
// dish angle is computed from the site (`EditAngleDialog`). OK hands the values on when they hold.
#include <cstdint>

#include "app/install/edit_form.h"

class LNB;

constexpr int32_t kMotorLimitMax = 30000;  // also the record's "no limit"
constexpr int32_t kUsalsOffsetMax = 1800;  // hundredths of a degree either way

struct MotorFields {
  int32_t limitEast = kMotorLimitMax;
  int32_t limitWest = kMotorLimitMax;
  int32_t usalsOffset = 0;  // hundredths of a degree, east positive
};
MotorFields motorFieldsOf(const LNB& lnb);
void motorStore(const MotorFields& fields, LNB* lnb);

using MotorEdited = void (*)(const MotorFields& fields, void* userData);

struct MotorEditRecord {
  MotorFields fields;
  MotorEdited done = nullptr;  // only after OK with values that hold
  void* userData = nullptr;
};

class EditMotorDialog : public Dialog {
 public:
  ORB_CLASS(EditMotorDialog, 149, Dialog)
  // The argument points to a MotorEditRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  MotorFields original;
  MotorEdited done = nullptr;
  void* doneData = nullptr;
};

class EditAngleDialog : public Dialog {
 public:
  ORB_CLASS(EditAngleDialog, 148, Dialog)
  // The argument points to a MotorEditRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  MotorFields original;
  MotorEdited done = nullptr;
  void* doneData = nullptr;
};

// The values of the forms; false when they do not hold.
bool editMotorValues(EditMotorDialog* dialog, MotorFields* out);
bool editAngleValues(EditAngleDialog* dialog, MotorFields* out);
