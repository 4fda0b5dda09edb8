#pragma once
// The stored positions of a DiSEqC 1.2 motor: one table row per motor position 1-64 with the satellite
// stored there. LEFT and RIGHT step the satellite of the row under the cursor through none and every
// stored satellite; OK hands the 64 positions on, EXIT drops them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/tables/table.h"
#include "gui/tables/table_provider.h"
#include "gui/windows/dialog.h"

constexpr int32_t kMotorPositions = 64;
using MotorPositions = std::array<uint32_t, kMotorPositions>;  // satellite id at position i + 1; 0 empty

// The satellite stored at one position.
class MotorPosition : public Object {
 public:
  ORB_CLASS(MotorPosition, 152, Object)
  int32_t number = 0;  // 1-64
  uint32_t satelliteId = 0;
};

// Rows of positions: column 0 the position number, column 1 the satellite's name.
class MotorPositionProvider : public TableDataProvider {
 public:
  ORB_CLASS(MotorPositionProvider, 153, TableDataProvider)
  static int classInit(Object* self, void* argument);  // the argument points to the MotorPositions
  static void classDestroy(Object* self);
  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  TablePos first() override;
  bool hasNext(TablePos pos) override;
  TablePos next(TablePos pos) override;
  bool hasPrev(TablePos pos) override;
  TablePos prev(TablePos pos) override;

  std::vector<MotorPosition*>* entries = nullptr;                          // one per position, in order
  std::vector<std::pair<uint32_t, std::u16string>>* satellites = nullptr;  // id and name, stored order
  std::u16string* cell = nullptr;
};

// The entry of a row position, or null.
MotorPosition* motorPositionAt(MotorPositionProvider* p, TablePos pos);
// Steps the entry's satellite to the next (step 1) or previous (-1) of none and the stored satellites.
void motorPositionStep(MotorPositionProvider* p, MotorPosition* entry, int32_t step);
MotorPositions motorPositionsOf(MotorPositionProvider* p);

using MotorPositionsEdited = void (*)(const MotorPositions& positions, void* userData);

struct MotorPositionRecord {
  MotorPositions positions = {};
  MotorPositionsEdited done = nullptr;  // only after OK
  void* userData = nullptr;
};

class MotorPositionDialog : public Dialog {
 public:
  ORB_CLASS(MotorPositionDialog, 154, Dialog)
  // The argument points to a MotorPositionRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  Table* table = nullptr;
  MotorPositionProvider* provider = nullptr;
  MotorPositionsEdited done = nullptr;
  void* doneData = nullptr;
};
