/*
 * Edits one transport whose rows depend on its delivery kind. fieldsOf lists a kind's rows in
 * order, classInit builds those rows from the incoming fields, and editTransponderValues reads
 * them back by row index through rowOf. Each value is checked against its range and merged into a
 * copy of the original fields. The same TransponderFields slots carry different meanings per kind:
 * frequency also holds the IP address, symbolRate the bandwidth code or port, and fec the QAM
 * order. A valid OK passes the result to the record's done callback.
 */
#include "app/install/edit_transponder_dialog.h"

#include "app/install/installation.h"
#include "app/install/record_lists.h"
#include "app/install/trans_manager_provider.h"
#include "gui/theme/string_ids.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// Rows of each kind, in order.
enum Field : int32_t {
  kSatellite,
  kFrequency,
  kSymbolRate,
  kPolarisation,
  kFec,
  kModulation,
  kBandwidth,
  kAddress,
  kPort
};

// Every kind other than satellite, cable and terrestrial falls to the default and gets the address
// and port rows.
std::vector<Field> fieldsOf(int32_t kind) {
  switch (kind) {
    case kKindSatellite:
      return {kSatellite, kFrequency, kSymbolRate, kPolarisation, kFec};
    case kKindCable:
      return {kFrequency, kSymbolRate, kModulation};
    case kKindTerrestrial:
      return {kFrequency, kBandwidth};
    default:
      return {kAddress, kPort};
  }
}

// Returns a field's row index for the kind, so kSymbolRate on cable is row 1; -1 when the kind has
// no such row.
int32_t rowOf(int32_t kind, Field field) {
  const std::vector<Field> fields = fieldsOf(kind);
  for (size_t i = 0; i < fields.size(); i++)
    if (fields[i] == field) return int32_t(i);
  return -1;
}

struct Range {
  int32_t min, max;
};
// Satellite frequencies are in MHz (2000 to 13000) and the others in kHz (45000 to 870000),
// matching the row labels.
Range frequencyRange(int32_t kind) { return kind == kKindSatellite ? Range{2000, 13000} : Range{45000, 870000}; }
// Terrestrial never reads a symbol rate, so the second range only ever applies to cable.
Range symbolRateRange(int32_t kind) { return kind == kKindSatellite ? Range{1000, 45000} : Range{1000, 7200}; }

// Option values are the stored polarisation codes; the list shows horizontal (1) before vertical
// (0).
const InputOption kPolarisations[] = {{nullptr, STR_INST_HORIZONTAL, 1},
                                      {nullptr, STR_INST_VERTICAL, 0},
                                      {nullptr, STR_INST_LEFT_CIRCULAR, 2},
                                      {nullptr, STR_INST_RIGHT_CIRCULAR, 3}};
// FEC values are single bits from 1 to 16, with kFecAutomatic for the automatic entry.
const InputOption kFecs[] = {{nullptr, STR_INST_AUTO, kFecAutomatic},
                             {u"1/2", 0, 1},
                             {u"2/3", 0, 2},
                             {u"3/4", 0, 4},
                             {u"5/6", 0, 8},
                             {u"7/8", 0, 16}};
// Modulation is stored in the fec field: its values are QAM orders, and its automatic entry uses
// the same value as FEC automatic.
const InputOption kModulations[] = {{nullptr, STR_INST_AUTO, kFecAutomatic},
                                    {u"QAM 16", 0, 16},
                                    {u"QAM 32", 0, 32},
                                    {u"QAM 64", 0, 64},
                                    {u"QAM 128", 0, 128}};
// Bandwidth codes 0 to 3 go with the captions 8 down to 5 and live in the low two bits of
// symbolRate.
const InputOption kBandwidths[] = {{u"8", 0, 0}, {u"7", 0, 1}, {u"6", 0, 2}, {u"5", 0, 3}};

template <size_t N>
InputOptionData optionsAt(const InputOption (&options)[N], int32_t value) {
  InputOptionData data{int32_t(N), 0, options};
  // A value that matches no option leaves index 0, the first entry, selected.
  for (size_t i = 0; i < N; i++)
    if (options[i].value == value) data.current = int32_t(i);
  return data;
}

std::u16string numberText(uint32_t value) {
  // Zero gives empty text rather than "0", so an unset frequency or rate shows a blank row.
  const std::string digits = value ? std::to_string(value) : std::string();
  return std::u16string(digits.begin(), digits.end());
}

bool accept(Dialog* d) {
  auto* e = static_cast<EditTransponderDialog*>(d);
  TransponderFields fields;
  if (!editTransponderValues(e, &fields)) return false;
  if (e->done) e->done(fields, e->doneData);
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

int EditTransponderDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<EditTransponderRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = rec.titleId;
  dialog.width = kEditDialogWidth;
  dialog.height = 260;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<EditTransponderDialog*>(self);
  d->kind = rec.kind;
  d->original = rec.fields;
  d->done = rec.done;
  d->doneData = rec.userData;
  // Owned by the dialog and freed in classDestroy; the satellite options below take their caption
  // pointers from these strings.
  d->satelliteNames = new std::vector<std::u16string>();

  // The satellite row lists every stored satellite by name, the transport's own chosen.
  std::vector<InputOption> satellites;
  std::vector<uint32_t> ids;
  // Names and serials are collected in the same pass, so index i in both vectors is the same
  // satellite.
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
    d->satelliteNames->push_back(s->name.c_str());
    ids.push_back(s->serial);
  });
  // Captions are taken only after every name has been pushed, because growing the vector could
  // move strings already stored.
  for (size_t i = 0; i < ids.size(); i++) satellites.push_back({(*d->satelliteNames)[i].c_str(), 0, int32_t(ids[i])});
  InputOptionData satellite{int32_t(satellites.size()), 0, satellites.data()};
  // The option whose serial equals the transport's satelliteId is preselected; if none matches,
  // the first satellite shows.
  for (size_t i = 0; i < ids.size(); i++)
    if (ids[i] == rec.fields.satelliteId) satellite.current = int32_t(i);

  // An address is entered between the dots it starts with.
  const std::u16string frequency =
      rec.kind == kKindIp ? addressText(rec.fields.frequency) : numberText(rec.fields.frequency);
  const std::u16string rate = numberText(rec.fields.symbolRate);
  // For IP, the frequency field holds the address in dotted entry of up to 15 characters, as in
  // 255.255.255.255. Other kinds allow 6 digits, enough for 870000.
  const InputTextData frequencyText{frequency.c_str(), rec.kind == kKindIp ? kInputDotted : kInputDigits,
                                    rec.kind == kKindIp ? 15 : 6, 0};
  // Five digits cover both the largest symbol rate, 45000, and the largest port, 65535.
  const InputTextData rateText{rate.c_str(), kInputDigits, 5, 0};
  const InputOptionData polarisation = optionsAt(kPolarisations, rec.fields.polarisation);
  const InputOptionData fec = optionsAt(kFecs, rec.fields.fec);
  // Modulation is preselected from fec because cable keeps its QAM order there.
  const InputOptionData modulation = optionsAt(kModulations, rec.fields.fec);
  // Only the low two bits of symbolRate hold the bandwidth code.
  const InputOptionData bandwidth = optionsAt(kBandwidths, rec.fields.symbolRate & 3);

  // Each row record points at the local option and text data above, all still in scope when
  // editFormInit runs.
  std::vector<InputRowRecord> rows;
  for (Field field : fieldsOf(rec.kind)) {
    switch (field) {
      case kSatellite:
        rows.push_back({kLabelText, STR_INST_SATELLITE, nullptr, kRowOptions, &satellite});
        break;
      case kFrequency:
        rows.push_back({kLabelText, rec.kind == kKindSatellite ? STR_INST_FREQUENCY_MHZ : STR_INST_FREQUENCY_KHZ,
                        nullptr, kRowText, &frequencyText});
        break;
      case kSymbolRate:
        rows.push_back({kLabelText, STR_INST_SYMBOL_RATE_KS, nullptr, kRowText, &rateText});
        break;
      case kPolarisation:
        rows.push_back({kLabelText, STR_INST_POLARISATION, nullptr, kRowOptions, &polarisation});
        break;
      case kFec:
        rows.push_back({kLabelText, STR_INST_FEC, nullptr, kRowOptions, &fec});
        break;
      case kModulation:
        rows.push_back({kLabelText, STR_INST_MODULATION, nullptr, kRowOptions, &modulation});
        break;
      case kBandwidth:
        rows.push_back({kLabelText, STR_INST_BANDWIDTH, nullptr, kRowOptions, &bandwidth});
        break;
      case kAddress:
        // The address and port rows reuse the frequency and rate data, which were built in IP form
        // above for this kind.
        rows.push_back({kLabelText, STR_INST_ADDRESS, nullptr, kRowText, &frequencyText});
        break;
      case kPort:
        rows.push_back({kLabelText, STR_INST_PORT, nullptr, kRowText, &rateText});
        break;
    }
  }
  // A satellite transponder needs a satellite to belong to.
  if (rec.kind == kKindSatellite && satellites.empty()) return 0;
  d->form = editFormInit(d, rows.data(), int32_t(rows.size()), handleKeys);
  return d->form != nullptr;
}

void EditTransponderDialog::classDestroy(Object* self) {
  auto* d = static_cast<EditTransponderDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
  delete d->satelliteNames;
  d->satelliteNames = nullptr;
}

EditTransponderDialog* editTransponderNew(const EditTransponderRecord* record) {
  return object_create<EditTransponderDialog>(const_cast<EditTransponderRecord*>(record));
}

bool editTransponderValues(EditTransponderDialog* d, TransponderFields* out) {
  if (!d || !d->form) return false;
  const int32_t kind = d->kind;
  // Starts from the original, so fields a kind does not edit, such as polarisation for cable, keep
  // their values.
  TransponderFields f = d->original;
  InputTable* form = d->form;
  int32_t value = 0;
  if (kind == kKindIp) {
    uint32_t address = 0;
    // Unparsable text and address 0 are both refused; the port must be between 1 and 65535.
    if (!parseAddress(editFormText(form, rowOf(kind, kAddress)), &address) || address == 0) return false;
    if (!editFormNumber(form, rowOf(kind, kPort), 1, 65535, &value)) return false;
    f.frequency = address;
    f.symbolRate = uint16_t(value);
    // Non-satellite kinds store a fixed satelliteId for their kind instead of a chosen satellite.
    f.satelliteId = kSatelliteIp;
    *out = f;
    return true;
  }
  const Range fr = frequencyRange(kind);
  if (!editFormNumber(form, rowOf(kind, kFrequency), fr.min, fr.max, &value)) return false;
  f.frequency = uint32_t(value);
  if (kind == kKindTerrestrial) {
    // Keeps symbolRate's upper bits and replaces the low two with the bandwidth code: 0x0105 with
    // option 2 gives 0x0106.
    f.symbolRate = uint16_t((f.symbolRate & ~3u) | uint32_t(editFormOption(form, rowOf(kind, kBandwidth))));
    f.satelliteId = kSatelliteTerrestrial;
    *out = f;
    return true;
  }
  const Range sr = symbolRateRange(kind);
  if (!editFormNumber(form, rowOf(kind, kSymbolRate), sr.min, sr.max, &value)) return false;
  // The range check keeps the value at most 45000, so it fits in uint16_t.
  f.symbolRate = uint16_t(value);
  if (kind == kKindCable) {
    f.fec = uint16_t(editFormOption(form, rowOf(kind, kModulation)));
    f.satelliteId = kSatelliteCable;
  } else {
    // The satellite option's value is the chosen satellite's serial.
    f.satelliteId = uint32_t(editFormOption(form, rowOf(kind, kSatellite)));
    f.polarisation = uint8_t(editFormOption(form, rowOf(kind, kPolarisation)));
    f.fec = uint16_t(editFormOption(form, rowOf(kind, kFec)));
  }
  *out = f;
  return true;
}
