#pragma once
// The single-cable settings of one LNB: whether it is a single-cable LNB, the frequencies of its user
// bands (MHz, filled from the first on; the count of bands is the count filled), and for each of the
// two tuners the user band it listens on and its single-cable mode. The record's two further
// single-cable settings and the third input's values are kept as they are.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/install/edit_form.h"

class LNB;

constexpr int kSatCrBands = 8;
constexpr int kSatCrTuners = 2;
constexpr uint8_t kSatCrNone = 0xFF;  // no user band / no mode
constexpr int32_t kSatCrMinBand = 950, kSatCrMaxBand = 2150;

struct SatCrFields {
  bool enabled = false;
  std::array<int32_t, kSatCrBands> bands = {-1, -1, -1, -1, -1, -1, -1, -1};  // -1 none
  std::array<uint8_t, kSatCrTuners> tunerBand = {kSatCrNone, kSatCrNone};     // band index
  std::array<uint8_t, kSatCrTuners> tunerMode = {kSatCrNone, kSatCrNone};     // 0, 1
};
SatCrFields satCrFieldsOf(const LNB& lnb);
// True when the fields hold: bands in range with none missing before a given one, and each tuner's
// band one of those given.
bool satCrValid(const SatCrFields& fields);
// Writes valid fields into the record; the user-band count follows the bands given.
void satCrStore(const SatCrFields& fields, LNB* lnb);

using SatCrEdited = void (*)(const SatCrFields& fields, void* userData);

struct SatCrEditRecord {
  SatCrFields fields;
  SatCrEdited done = nullptr;  // only after OK with values that hold
  void* userData = nullptr;
};

class SatCREditDialog : public Dialog {
 public:
  ORB_CLASS(SatCREditDialog, 236, Dialog)
  // The argument points to a SatCrEditRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  SatCrEdited done = nullptr;
  void* doneData = nullptr;
  std::vector<std::u16string>* labels = nullptr;  // the band rows' labels, alive with the form
};

SatCREditDialog* satCrEditNew(const SatCrEditRecord* record);
// The values of the form; false when they do not hold.
bool satCrEditValues(SatCREditDialog* dialog, SatCrFields* out);
