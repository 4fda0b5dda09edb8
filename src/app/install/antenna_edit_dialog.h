#pragma once
// The editor of one LNB: the satellite it serves on its tuner input, its type and oscillators, the
// 22 kHz tone, its power, the DiSEqC switches in front of it (a 1.0 port, a 1.1 port, a tone burst)
// and the positioner of its dish. OK hands the values on when the oscillators are in range.
#include <cstdint>
#include <string>
#include <vector>

#include "app/install/edit_form.h"

class LNB;

struct AntennaFields {
  uint32_t satelliteId = 0;  // served on the LNB's input; 0 none
  uint32_t type = 1;         // 1 universal, 0 single oscillator
  uint32_t lowOscillator = 9750;
  uint32_t highOscillator = 10600;
  int32_t tone = -1;  // -1 automatic, 0 off, 22 on
  bool powered = true;
  uint32_t port10 = 0;      // DiSEqC 1.0 committed port: 0 none, 1..4 A..D
  uint32_t port11 = 0;      // DiSEqC 1.1 uncommitted port: 0 none, 1..16
  uint32_t toneBurst = 0;   // 0 none, 1 A, 2 B
  uint32_t positioner = 0;  // 0 none, 2 DiSEqC 1.2, 3 USALS
};
// The fields of an LNB record, and the record written from fields (the satellite aside). The switch
// settings are the LNB's switch parameters 1 (1.0 port), 2 (1.1 port) and 3 (tone burst).
AntennaFields antennaFieldsOf(const LNB& lnb);
void antennaStore(const AntennaFields& fields, LNB* lnb);

using AntennaEdited = void (*)(const AntennaFields& fields, void* userData);

struct AntennaEditRecord {
  AntennaFields fields;
  AntennaEdited done = nullptr;  // only after OK with values that hold
  void* userData = nullptr;
};

class AntennaEditDialog : public Dialog {
 public:
  ORB_CLASS(AntennaEditDialog, 158, Dialog)
  // The argument points to an AntennaEditRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  AntennaFields original;
  AntennaEdited done = nullptr;
  void* doneData = nullptr;
  std::vector<std::u16string>* satelliteNames = nullptr;  // the satellite row's captions
};

AntennaEditDialog* antennaEditNew(const AntennaEditRecord* record);
// The values of the form; false when an oscillator is out of range.
bool antennaEditValues(AntennaEditDialog* dialog, AntennaFields* out);
