/*
 * Builds the editor of one LNB and converts between LNB records and AntennaFields. classInit turns
 * the record's fields, and the stored satellites, into a ten-row form and keeps the fields as
 * `original` together with the callback. On OK the key handler runs accept, which reads the form
 * back through antennaEditValues. It calls `done` only when the oscillator values pass the checks.
 * antennaFieldsOf and antennaStore map record fields to form fields and back, leaving the
 * satellite out.
 */
#include "app/install/antenna_edit_dialog.h"

#include "app/install/record_lists.h"
#include "gui/theme/string_ids.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// The row indices that editFormOption and editFormNumber read. They must stay in the same order as
// the rows array built in classInit.
enum Row : int32_t {
  kRowSatellite,
  kRowType,
  kRowLow,
  kRowHigh,
  kRowTone,
  kRowPower,
  kRowPort10,
  kRowPort11,
  kRowBurst,
  kRowPositioner,
  kRowCount
};

// Bounds passed to editFormNumber for both oscillator rows; the field defaults 9750 and 10600 fall
// inside them.
constexpr int32_t kMinOscillator = 5000, kMaxOscillator = 12000;
// antennaStore writes 130 to voltage0 and 180 to voltage1 for a powered LNB and 0 to both
// otherwise. antennaFieldsOf counts any nonzero voltage as powered.
constexpr uint32_t kVoltageLow = 130, kVoltageHigh = 180;  // tenths of a volt

// In each table the third member is the value that editFormOption returns and optionsAt matches.
// These values are the AntennaFields codes, not the option positions.
const InputOption kTypes[] = {{nullptr, STR_INST_UNIVERSAL, 1}, {nullptr, STR_INST_SINGLE, 0}};
const InputOption kTones[] = {{nullptr, STR_INST_AUTO, -1}, {nullptr, STR_INST_OFF, 0}, {nullptr, STR_INST_ON, 22}};
const InputOption kPower[] = {{nullptr, STR_INST_ON, 1}, {nullptr, STR_INST_OFF, 0}};
const InputOption kPorts10[] = {{nullptr, STR_INST_NONE, 0}, {u"A", 0, 1}, {u"B", 0, 2}, {u"C", 0, 3}, {u"D", 0, 4}};
const InputOption kPorts11[] = {{nullptr, STR_INST_NONE, 0},
                                {u"1", 0, 1},
                                {u"2", 0, 2},
                                {u"3", 0, 3},
                                {u"4", 0, 4},
                                {u"5", 0, 5},
                                {u"6", 0, 6},
                                {u"7", 0, 7},
                                {u"8", 0, 8},
                                {u"9", 0, 9},
                                {u"10", 0, 10},
                                {u"11", 0, 11},
                                {u"12", 0, 12},
                                {u"13", 0, 13},
                                {u"14", 0, 14},
                                {u"15", 0, 15},
                                {u"16", 0, 16}};
const InputOption kBursts[] = {{nullptr, STR_INST_NONE, 0}, {u"A", 0, 1}, {u"B", 0, 2}};
const InputOption kPositioners[] = {{nullptr, STR_INST_NONE, 0}, {u"DiSEqC 1.2", 0, 2}, {u"USALS", 0, 3}};

// The option data starts on the last entry whose value equals `value`, or on entry 0 when none
// does. For example, kPorts10 with 3 starts on "C", and with 7 it starts on the first ("none")
// entry.
template <size_t N>
InputOptionData optionsAt(const InputOption (&options)[N], int32_t value) {
  InputOptionData data{int32_t(N), 0, options};
  for (size_t i = 0; i < N; i++)
    if (options[i].value == value) data.current = int32_t(i);
  return data;
}

// Widens each ASCII digit to one UTF-16 unit, so 9750 becomes u"9750".
std::u16string numberText(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Returns false when antennaEditValues rejects the form. `done`, if set, gets only values that
// passed.
bool accept(Dialog* d) {
  auto* e = static_cast<AntennaEditDialog*>(d);
  AntennaFields fields;
  if (!antennaEditValues(e, &fields)) return false;
  if (e->done) e->done(fields, e->doneData);
  return true;
}

// OK and the other keys go through the shared edit-form handler, with accept as the OK action.
int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

// satelliteId keeps its default of 0 because the record carries none. `powered` is true when
// either voltage is nonzero.
AntennaFields antennaFieldsOf(const LNB& l) {
  AntennaFields f;
  f.type = l.type;
  f.lowOscillator = l.lowOscillator;
  f.highOscillator = l.highOscillator;
  f.tone = l.tone;
  f.powered = l.voltage0 != 0 || l.voltage1 != 0;
  f.port10 = l.switchParameter[0];
  f.port11 = l.switchParameter[1];
  f.toneBurst = l.switchParameter[2];
  f.positioner = l.positioner;
  return f;
}

// bandSwitch is 1 only for type 1 (universal). The voltages are the fixed pair, whatever the
// record held before.
void antennaStore(const AntennaFields& f, LNB* l) {
  l->type = f.type;
  l->lowOscillator = f.lowOscillator;
  l->highOscillator = f.highOscillator;
  l->bandSwitch = f.type == 1 ? 1 : 0;
  l->tone = f.tone;
  l->voltage0 = f.powered ? kVoltageLow : 0;
  l->voltage1 = f.powered ? kVoltageHigh : 0;
  l->switchParameter[0] = f.port10;
  l->switchParameter[1] = f.port11;
  l->switchParameter[2] = f.toneBurst;
  l->positioner = f.positioner;
}

// Fails (0) without a record. The dialog is made only through antennaEditNew.
int AntennaEditDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<AntennaEditRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = STR_INST_EDIT_LNB;
  dialog.width = kEditDialogWidth;
  dialog.height = 420;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<AntennaEditDialog*>(self);
  const AntennaFields& f = rec.fields;
  // antennaEditValues starts from this copy, so a single-oscillator LNB keeps its earlier high
  // oscillator.
  d->original = f;
  d->done = rec.done;
  d->doneData = rec.userData;
  // Owns the satellite captions that the option texts point to. The list is freed in classDestroy.
  d->satelliteNames = new std::vector<std::u16string>();

  // The satellite row: none, then every stored satellite by name.
  std::vector<uint32_t> ids;
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
    d->satelliteNames->push_back(s->name.c_str());
    ids.push_back(s->serial);
  });
  std::vector<InputOption> satellites = {{nullptr, STR_INST_NO_SATELLITE, 0}};
  // Pointers into satelliteNames are taken only after all names are pushed. A later push_back
  // could reallocate the vector and move the strings.
  for (size_t i = 0; i < ids.size(); i++) satellites.push_back({(*d->satelliteNames)[i].c_str(), 0, int32_t(ids[i])});
  InputOptionData satellite{int32_t(satellites.size()), 0, satellites.data()};
  // An unknown or zero satelliteId leaves the row on "none" (index 0).
  for (size_t i = 0; i < satellites.size(); i++)
    if (uint32_t(satellites[i].value) == f.satelliteId) satellite.current = int32_t(i);

  const std::u16string low = numberText(f.lowOscillator), high = numberText(f.highOscillator);
  const InputTextData lowText{low.c_str(), kInputDigits, 5, 0};
  const InputTextData highText{high.c_str(), kInputDigits, 5, 0};
  // Only type 1 shows as universal; any other stored type, such as 2, shows as single.
  const InputOptionData type = optionsAt(kTypes, int32_t(f.type == 1));
  const InputOptionData tone = optionsAt(kTones, f.tone);
  const InputOptionData power = optionsAt(kPower, f.powered ? 1 : 0);
  const InputOptionData port10 = optionsAt(kPorts10, int32_t(f.port10));
  const InputOptionData port11 = optionsAt(kPorts11, int32_t(f.port11));
  const InputOptionData burst = optionsAt(kBursts, int32_t(f.toneBurst));
  const InputOptionData positioner = optionsAt(kPositioners, int32_t(f.positioner));
  // The rows are listed in Row order.
  const InputRowRecord rows[kRowCount] = {
      {kLabelText, STR_INST_SATELLITE, nullptr, kRowOptions, &satellite},
      {kLabelText, STR_INST_LNB_TYPE, nullptr, kRowOptions, &type},
      {kLabelText, STR_INST_LOW_OSCILLATOR, nullptr, kRowText, &lowText},
      {kLabelText, STR_INST_HIGH_OSCILLATOR, nullptr, kRowText, &highText},
      {kLabelText, STR_INST_TONE, nullptr, kRowOptions, &tone},
      {kLabelText, STR_INST_LNB_POWER, nullptr, kRowOptions, &power},
      {kLabelText, STR_INST_DISEQC10, nullptr, kRowOptions, &port10},
      {kLabelText, STR_INST_DISEQC11, nullptr, kRowOptions, &port11},
      {kLabelText, STR_INST_TONE_BURST, nullptr, kRowOptions, &burst},
      {kLabelText, STR_INST_POSITIONER, nullptr, kRowOptions, &positioner},
  };
  // Init succeeds only when the form was built.
  d->form = editFormInit(d, rows, kRowCount, handleKeys);
  return d->form != nullptr;
}

void AntennaEditDialog::classDestroy(Object* self) {
  auto* d = static_cast<AntennaEditDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
  delete d->satelliteNames;
  d->satelliteNames = nullptr;
}

// object_create takes a non-const argument; classInit only reads the record.
AntennaEditDialog* antennaEditNew(const AntennaEditRecord* record) {
  return object_create<AntennaEditDialog>(const_cast<AntennaEditRecord*>(record));
}

// Fails on a missing dialog or form, or on a low oscillator outside 5000..12000 as editFormNumber
// checks it. For a universal LNB it also fails when the high oscillator fails that check or is not
// above the low one, so low 9750 with high 9750 gives false.
bool antennaEditValues(AntennaEditDialog* d, AntennaFields* out) {
  if (!d || !d->form) return false;
  InputTable* form = d->form;
  AntennaFields f = d->original;
  int32_t low = 0, high = 0;
  // The type is read first because it decides whether the high row is checked.
  f.type = uint32_t(editFormOption(form, kRowType));
  if (!editFormNumber(form, kRowLow, kMinOscillator, kMaxOscillator, &low)) return false;
  // A single-oscillator LNB has no high oscillator: its row is not checked.
  if (f.type == 1 && (!editFormNumber(form, kRowHigh, kMinOscillator, kMaxOscillator, &high) || high <= low))
    return false;
  // The satellite row's value is the satellite's serial, or 0 for none.
  f.satelliteId = uint32_t(editFormOption(form, kRowSatellite));
  f.lowOscillator = uint32_t(low);
  if (f.type == 1) f.highOscillator = uint32_t(high);
  f.tone = editFormOption(form, kRowTone);
  f.powered = editFormOption(form, kRowPower) == 1;
  f.port10 = uint32_t(editFormOption(form, kRowPort10));
  f.port11 = uint32_t(editFormOption(form, kRowPort11));
  f.toneBurst = uint32_t(editFormOption(form, kRowBurst));
  f.positioner = uint32_t(editFormOption(form, kRowPositioner));
  *out = f;
  return true;
}
