#pragma once
// The editor of one transport of a delivery kind. Satellite: the satellite, frequency (MHz), symbol
// rate, polarisation and FEC; cable: frequency (kHz), symbol rate and modulation; terrestrial:
// frequency (kHz) and bandwidth; IP: address and port. OK hands the values on only when every one
// is in its range.
#include <cstdint>
#include <string>
#include <vector>

#include "app/install/edit_form.h"

struct TransponderFields {
  uint32_t satelliteId = 0;
  uint32_t frequency = 0;   // MHz, kHz, or the IPv4 address
  uint16_t symbolRate = 0;  // ksym/s, the bandwidth code, or the port
  uint16_t fec = 0x3FFF;    // FEC bit value or QAM order; automatic
  uint8_t polarisation = 0;
};
using TransponderEdited = void (*)(const TransponderFields& fields, void* userData);

struct EditTransponderRecord {
  int32_t titleId = 0;
  int32_t kind = 1;  // delivery kind
  TransponderFields fields;
  TransponderEdited done = nullptr;  // only after OK with values that hold
  void* userData = nullptr;
};

class EditTransponderDialog : public Dialog {
 public:
  ORB_CLASS(EditTransponderDialog, 146, Dialog)
  // The argument points to an EditTransponderRecord. Attaches the dialog hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  int32_t kind = 1;
  TransponderFields original;
  TransponderEdited done = nullptr;
  void* doneData = nullptr;
  std::vector<std::u16string>* satelliteNames = nullptr;  // the satellite row's captions
};

EditTransponderDialog* editTransponderNew(const EditTransponderRecord* record);
// The values of the form; false when one is out of its range.
bool editTransponderValues(EditTransponderDialog* dialog, TransponderFields* out);
