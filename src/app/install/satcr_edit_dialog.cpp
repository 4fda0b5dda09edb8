/*
 * Edits the single-cable fields of an LNB through a 13-row form: on/off, eight band frequencies as
 * digit text, each tuner's band, then each tuner's mode. satCrFieldsOf turns an LNB record into
 * SatCrFields, and the dialog shows them. satCrEditValues reads the form back and checks it with
 * satCrValid, and accept passes the result to the done callback; satCrStore writes fields into an
 * LNB. The band labels live in a vector the dialog owns, because the rows point into their text.
 */
#include "app/install/satcr_edit_dialog.h"

#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "store/channels/records.h"

namespace {

// Row indices: 0 on/off, 1 to 8 the bands, 9 and 10 the tuner bands, 11 and 12 the tuner modes, 13
// rows in all.
constexpr int32_t kRowEnabled = 0, kRowFirstBand = 1, kRowFirstTunerBand = kRowFirstBand + kSatCrBands,
                  kRowFirstTunerMode = kRowFirstTunerBand + kSatCrTuners, kRowCount = kRowFirstTunerMode + kSatCrTuners;

const InputOption kOnOff[] = {{nullptr, STR_INST_OFF, 0}, {nullptr, STR_INST_ON, 1}};
// Option values are band indexes 0 to 7, shown as 1 to 8; none carries kSatCrNone.
const InputOption kBandChoices[] = {{nullptr, STR_INST_NONE, kSatCrNone},
                                    {u"1", 0, 0},
                                    {u"2", 0, 1},
                                    {u"3", 0, 2},
                                    {u"4", 0, 3},
                                    {u"5", 0, 4},
                                    {u"6", 0, 5},
                                    {u"7", 0, 6},
                                    {u"8", 0, 7}};
const InputOption kModes[] = {{nullptr, STR_INST_NONE, kSatCrNone}, {u"0", 0, 0}, {u"1", 0, 1}};
const int32_t kTunerBandLabels[kSatCrTuners] = {STR_INST_SATCR_TUNER1_BAND, STR_INST_SATCR_TUNER2_BAND};
const int32_t kTunerModeLabels[kSatCrTuners] = {STR_INST_SATCR_TUNER1_MODE, STR_INST_SATCR_TUNER2_MODE};

// Selects the option whose value matches. With no match, current stays 0, the first option (off or
// none).
template <size_t N>
InputOptionData optionsAt(const InputOption (&options)[N], int32_t value) {
  InputOptionData data{int32_t(N), 0, options};
  for (size_t i = 0; i < N; i++)
    if (options[i].value == value) data.current = int32_t(i);
  return data;
}

// A value the record may hold that no option offers reads as none.
uint8_t known(uint8_t value, uint8_t limit) { return value < limit ? value : kSatCrNone; }

// Widens each byte on its own, which is exact for the ASCII digit strings passed here.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool accept(Dialog* d) {
  auto* e = static_cast<SatCREditDialog*>(d);
  SatCrFields fields;
  // Values that do not hold return false, and done is not called.
  if (!satCrEditValues(e, &fields)) return false;
  if (e->done) e->done(fields, e->doneData);
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

}  // namespace

SatCrFields satCrFieldsOf(const LNB& l) {
  SatCrFields f;
  f.enabled = l.singleCable != 0;
  // Only the low byte of the count counts. With a count of 3, bands 0 to 2 are read and the rest
  // become -1; negative entries become -1 too, and kept values are masked to 16 bits.
  const uint32_t count = l.userBandCount & 0xFF;
  for (int i = 0; i < kSatCrBands; i++)
    f.bands[i] = uint32_t(i) < count && l.userBands[i] >= 0 ? l.userBands[i] & 0xFFFF : -1;
  for (int t = 0; t < kSatCrTuners; t++) {
    // A band index of 8 or more, or a mode above 1, reads as kSatCrNone.
    f.tunerBand[t] = known(l.inputUserBand[t], kSatCrBands);
    f.tunerMode[t] = known(l.inputSingleCableMode[t], 2);
  }
  return f;
}

// Example: bands {1210, 1420, -1, ...} give a count of 2 and pass, while {-1, 1210, ...} fail at
// index 1 because count is still 0. A tuner band of 2 would then fail, since only bands 0 and 1
// exist.
bool satCrValid(const SatCrFields& f) {
  int count = 0;
  for (int i = 0; i < kSatCrBands; i++) {
    if (f.bands[i] < 0) continue;
    if (count != i || f.bands[i] < kSatCrMinBand || f.bands[i] > kSatCrMaxBand) return false;
    count++;
  }
  for (int t = 0; t < kSatCrTuners; t++) {
    if (f.tunerBand[t] != kSatCrNone && f.tunerBand[t] >= count) return false;
    if (f.tunerMode[t] != kSatCrNone && f.tunerMode[t] > 1) return false;
  }
  return true;
}

void satCrStore(const SatCrFields& f, LNB* l) {
  l->singleCable = f.enabled ? 1 : 0;
  uint32_t count = 0;
  for (int i = 0; i < kSatCrBands; i++) {
    // Band entries are copied as they stand, -1 included; the count is the number of non-negative
    // entries.
    l->userBands[i] = f.bands[i];
    if (f.bands[i] >= 0) count++;
  }
  l->userBandCount = count;
  for (int t = 0; t < kSatCrTuners; t++) {
    // Only the first kSatCrTuners inputs are written; any other input keeps its values.
    l->inputUserBand[t] = f.tunerBand[t];
    l->inputSingleCableMode[t] = f.tunerMode[t];
  }
}

int SatCREditDialog::classInit(Object* self, void* argument) {
  // A SatCrEditRecord is required.
  if (!argument) return 0;
  const auto& rec = *static_cast<SatCrEditRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = STR_INST_SATCR_TITLE;
  dialog.width = kEditDialogWidth;
  dialog.height = 420;
  dialog.helpHeight = kEditHelpHeight;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<SatCREditDialog*>(self);
  const SatCrFields& f = rec.fields;
  d->done = rec.done;
  d->doneData = rec.userData;
  // Pointers into labels are taken only after all eight labels are pushed, so growth of the vector
  // cannot move the text afterwards.
  d->labels = new std::vector<std::u16string>();

  const std::u16string bandLabel = resString(STR_INST_SATCR_BAND);
  std::u16string texts[kSatCrBands];
  InputTextData bandTexts[kSatCrBands];
  for (int i = 0; i < kSatCrBands; i++) {
    d->labels->push_back(bandLabel + u" " + ascii(std::to_string(i + 1)));
    // A band of -1 leaves its text empty.
    if (f.bands[i] >= 0) texts[i] = ascii(std::to_string(f.bands[i]));
    bandTexts[i] = {texts[i].c_str(), kInputDigits, 4, 0};
  }
  const InputOptionData enabled = optionsAt(kOnOff, f.enabled ? 1 : 0);
  InputOptionData tunerBands[kSatCrTuners], tunerModes[kSatCrTuners];
  InputRowRecord rows[kRowCount];
  rows[kRowEnabled] = {kLabelText, STR_INST_SATCR_ENABLED, nullptr, kRowOptions, &enabled};
  for (int i = 0; i < kSatCrBands; i++)
    rows[kRowFirstBand + i] = {kLabelText, 0, (*d->labels)[i].c_str(), kRowText, &bandTexts[i]};
  for (int t = 0; t < kSatCrTuners; t++) {
    tunerBands[t] = optionsAt(kBandChoices, f.tunerBand[t]);
    tunerModes[t] = optionsAt(kModes, f.tunerMode[t]);
    rows[kRowFirstTunerBand + t] = {kLabelText, kTunerBandLabels[t], nullptr, kRowOptions, &tunerBands[t]};
    rows[kRowFirstTunerMode + t] = {kLabelText, kTunerModeLabels[t], nullptr, kRowOptions, &tunerModes[t]};
  }
  d->form = editFormInit(d, rows, kRowCount, handleKeys);
  return d->form != nullptr;
}

void SatCREditDialog::classDestroy(Object* self) {
  auto* d = static_cast<SatCREditDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
  delete d->labels;
  d->labels = nullptr;
}

SatCREditDialog* satCrEditNew(const SatCrEditRecord* record) {
  return object_create<SatCREditDialog>(const_cast<SatCrEditRecord*>(record));
}

bool satCrEditValues(SatCREditDialog* d, SatCrFields* out) {
  if (!d || !d->form) return false;
  InputTable* form = d->form;
  SatCrFields f;
  f.enabled = editFormOption(form, kRowEnabled) == 1;
  for (int i = 0; i < kSatCrBands; i++) {
    int32_t band = 0;
    // An empty row leaves the band at -1. A filled row must be a number from 950 to 2150, or the
    // whole read fails.
    if (editFormText(form, kRowFirstBand + i).empty()) continue;
    if (!editFormNumber(form, kRowFirstBand + i, kSatCrMinBand, kSatCrMaxBand, &band)) return false;
    f.bands[i] = band;
  }
  for (int t = 0; t < kSatCrTuners; t++) {
    // Option values are band or mode indexes, or kSatCrNone (0xFF), so they fit a uint8_t.
    f.tunerBand[t] = uint8_t(editFormOption(form, kRowFirstTunerBand + t));
    f.tunerMode[t] = uint8_t(editFormOption(form, kRowFirstTunerMode + t));
  }
  // The form can still hold gaps between bands or a tuner band beyond the count; those are
  // rejected here.
  if (!satCrValid(f)) return false;
  *out = f;
  return true;
}
