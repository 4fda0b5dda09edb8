/*
 * Builds three settings dialogs, for the on-screen display, the TV output and recording. Each one
 * fills option rows from a static SettingRow table read against configValuesNow and adds page-only
 * rows where needed: modulator and sleep rows on the TV page, and two disk action rows on the
 * recording page. On OK its handler collects form rows into a configuration copy, mapping form
 * rows to table rows around the extra ones, and stores it. Cancel closes with answer 0, and the
 * OSD and TV pages first reload the configuration.
 */
#include "app/menus/settings_pages.h"

#include <array>
#include <string>

#include "app/managers/hdd_manager.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "pvr/timers/timer_makers.h"
#include "pvr/timers/timer_store.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int32_t kPageWidth = 540;
constexpr int32_t kOsdValueX = 350, kTvValueX = 300, kRecordingValueX = 350;

// The do-while writes at least one digit, so 0 gives "0". For 120 the text grows "0", "20", "120".
std::u16string numberText(int32_t n) {
  std::u16string text;
  do {
    text.insert(text.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return text;
}

bool pressed(const UiEvent* e, intptr_t key) {
  return e->kind == kEventKey && e->p[1] == kKeyPressed && e->p[0] == key;
}

void closePage(Dialog* d, int32_t answer) { dialogClose(d, answer); }

// ---- OSD settings --------------------------------------------------------------------------------

// "0 %" .. "100 %": the number, a blank and the sign.
const std::array<std::u16string, 11>& percentTexts() {
  // Static because the option rows keep c_str() pointers into these strings.
  static const std::array<std::u16string, 11> texts = [] {
    std::array<std::u16string, 11> t;
    for (int i = 0; i <= 10; i++) t[size_t(i)] = numberText(i * 10) + u" %";
    return t;
  }();
  return texts;
}

std::vector<SettingRow> makeOsdRows(bool withLcn) {
  std::vector<InputOption> percent;
  for (int i = 0; i <= 10; i++) percent.push_back({percentTexts()[size_t(i)].c_str(), 0, i * 10});
  std::vector<InputOption> times;
  // The timeout values are 1 to 10, with string ids taken as STR_OSD_TIME_1 plus 0 to 9.
  for (int i = 0; i < 10; i++) times.push_back({nullptr, STR_OSD_TIME_1 + i, i + 1});
  // kOsdRenumberRow and kOsdLcnRow name positions 3 and 4 of this order. The renumber and LCN
  // getters map any nonzero field to 1 so that it matches an option.
  std::vector<SettingRow> rows = {
      {STR_OSD_TRANSPARENCY, percent, [](const ConfigValues& v) { return int32_t(v.setting176); },
       [](ConfigValues& v, int32_t x) { v.setting176 = uint32_t(x); }},
      {STR_OSD_DISPLAY_MODE,
       {{nullptr, STR_OSD_STANDARD, 0}, {nullptr, STR_OSD_COMPACT, 1}, {nullptr, STR_OSD_FULL, 2}},
       [](const ConfigValues& v) { return int32_t(v.outputSetting); },
       [](ConfigValues& v, int32_t x) { v.outputSetting = uint8_t(x); }},
      {STR_OSD_TIMEOUT, times, [](const ConfigValues& v) { return int32_t(v.osdTime); },
       [](ConfigValues& v, int32_t x) { v.osdTime = uint8_t(x); }},
      {STR_OSD_RENUMBER,
       {{nullptr, STR_NO, 0}, {nullptr, STR_YES, 1}},
       [](const ConfigValues& v) { return int32_t(v.renumber != 0); },
       [](ConfigValues& v, int32_t x) { v.renumber = uint32_t(x); }},
      {STR_OSD_LCN,
       {{nullptr, STR_MENU_OFF, 0}, {nullptr, STR_MENU_ON, 1}},
       [](const ConfigValues& v) { return int32_t(v.useLcn != 0); },
       [](ConfigValues& v, int32_t x) { v.useLcn = uint32_t(x); }},
  };
  // The LCN row is last, so dropping it leaves the other four rows where they were.
  if (!withLcn) rows.pop_back();
  return rows;
}

constexpr int32_t kOsdRenumberRow = 3, kOsdLcnRow = 4;

// Renumbering and logical numbers exclude each other: turning one on turns the other off.
void osdExclusive(InputTable* form, int32_t index, void* userData) {
  const int32_t row = int32_t(reinterpret_cast<intptr_t>(userData));
  const int32_t other = row == kOsdRenumberRow ? kOsdLcnRow : kOsdRenumberRow;
  // Option index 1 is YES or ON in both rows, and turning one on selects value 0 in the other. In
  // the four-row table, other is 4, which is not below rowCount, so nothing happens.
  if (index == 1 && other < form->rowCount) {
    formSelectOption(form, other, 0);
  }
}

int osdKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<OSDSettingsDialog*>(self);
  if (pressed(event, kKeyOk)) {
    Configuration* copy = configCopy();
    if (!copy) return 1;
    settingsCollect(d->form, osdSettingRows(productVariant()), *copy);
    // Worked out before settingsStore, which deletes the copy. Channels are saved only when
    // renumbering goes from off, as the page opened, to on.
    const bool renumberNow = copy->renumber != 0 && d->renumber == 0;
    if (!settingsStore(copy)) return 1;
    if (renumberNow) channelSave(1);
    closePage(d, 1);
    return 1;
  }
  if (settingsCancelKey(event)) {
    // Reads the stored configuration again and applies it, undoing what the rows may have applied
    // while the page was open.
    settingsReload();
    closePage(d, 0);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

// ---- TV settings ---------------------------------------------------------------------------------

constexpr int32_t kSleepSteps = 9;  // off, 15 .. 120 minutes
// The modulator row is inserted at form row 3, so table rows 3 to 6 sit at form rows 4 to 7 and
// the sleep row lands at 8. The aspect row comes before the insert, so its table and form index
// are both 1.
constexpr int32_t kTvModulatorRow = 3, kTvSleepRow = 8, kTvAspectRow = 1, kTvDisplayRow = 4;

int sleepCaption(InputTable* form, int32_t, const char16_t** text, int32_t* value) {
  auto* d = static_cast<TVSettingsDialog*>(widgetParent(form));
  if (!d) return 0;
  // Until the row is stepped it shows the minutes left on the sleep timer; after that, step times
  // 15. Step 3 shows 45 minutes, and 0 shows the off text.
  const int32_t minutes = d->sleepChanged ? d->sleepStep * 15 : d->sleepLeft;
  if (value) *value = minutes;
  if (text) {
    // Static so that the returned pointer outlives the call; each later call replaces the text.
    static std::u16string shown;
    shown = minutes == 0 ? std::u16string(resString(STR_SLEEP_OFF))
                         : numberText(minutes) + u" " + resString(STR_MENU_MINUTES);
    *text = shown.c_str();
  }
  return 1;
}

void sleepStepped(InputTable* form, int32_t index, void*) {
  auto* d = static_cast<TVSettingsDialog*>(widgetParent(form));
  if (!d) return;
  d->sleepStep = index;
  d->sleepChanged = true;
}

// With an automatic aspect ratio the 4:3 display row has no say.
void aspectChanged(InputTable* form, int32_t index, void*) { formSetEnabled(form, kTvDisplayRow, index == 2 ? 0 : 1); }

int tvKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<TVSettingsDialog*>(self);
  if (pressed(event, kKeyOk)) {
    Configuration* copy = configCopy();
    if (!copy) return 1;
    // The option rows are 0..2 and 4..7; row 3 (the modulator) is information only.
    const std::vector<SettingRow>& rows = tvSettingRows();
    for (size_t i = 0; i < rows.size(); i++) {
      // Skips the modulator row: table row i below 3 is form row i, and otherwise it is i + 1, so
      // standby row 6 is read from form row 7.
      const int32_t formRow = int32_t(i) < kTvModulatorRow ? int32_t(i) : int32_t(i) + 1;
      int32_t value = 0;
      if (formRowValue(d->form, formRow, &value)) rows[i].set(*copy, value);
    }
    if (!settingsStore(copy)) return 1;
    // Runs only after a successful store and only if the sleep row was stepped; step 0 gives 0
    // minutes.
    if (d->sleepChanged) timerSetSleep(d->sleepStep * 15);
    closePage(d, 1);
    return 1;
  }
  if (settingsCancelKey(event)) {
    settingsReload();
    closePage(d, 0);
    return 1;
  }
  // The page reverts and closes but returns 0, so this event is not reported as taken.
  if (event->kind == kEventClosePopUps) {
    settingsReload();
    closePage(d, 0);
    return 0;
  }
  return dialogHandleEvent(self, event);
}

// ---- Recording settings ------------------------------------------------------------------------

std::vector<InputOption> marginOptions() {
  static const std::array<std::u16string, 5> texts = {u"0", u"5", u"10", u"15", u"30"};
  std::vector<InputOption> options;
  // Each option's value is its caption read as a number, so "15" gives 15. The static captions
  // keep the c_str() pointers valid.
  for (const std::u16string& t : texts) options.push_back({t.c_str(), 0, std::stoi(std::string(t.begin(), t.end()))});
  return options;
}

void openDisk(InputTable*, int32_t row, void*) {
  // Row 1 is the internal disk, row 2 the USB store; no folder view to refresh after a reset.
  hddManagerOpen(row == 1 ? 0 : 1, 0);
}

int recordingKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<RecordingSettings*>(self);
  if (pressed(event, kKeyOk)) {
    Configuration* copy = configCopy();
    if (!copy) return 1;
    // Option rows 0, 3, 4, 5 of the form.
    const std::vector<SettingRow>& rows = recordingSettingRows();
    // Form rows 1 and 2 are the disk action rows, so table row i is read from formRows[i].
    const int32_t formRows[] = {0, 3, 4, 5};
    for (size_t i = 0; i < rows.size(); i++) {
      int32_t value = 0;
      if (formRowValue(d->form, formRows[i], &value)) rows[i].set(*copy, value);
    }
    if (!settingsStore(copy)) return 1;
    closePage(d, 1);
    return 1;
  }
  // Closes without settingsReload, unlike the OSD and TV pages.
  if (settingsCancelKey(event)) {
    closePage(d, 0);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

bool initDialog(Dialog* d, int32_t titleId, ClassId id) {
  DialogRecord r;
  r.titleId = titleId;
  r.width = kPageWidth + 40;
  r.height = 200;
  r.helpHeight = 34;
  return object_initAsParent(d, &r, id) != 0;
}

}  // namespace

const std::vector<SettingRow>& osdSettingRows(int variant) {
  static const std::vector<SettingRow> full = makeOsdRows(true), short_ = makeOsdRows(false);
  // Variant 3 gets the table without the LCN row; both tables are built once.
  return variant == 3 ? short_ : full;
}

const std::vector<SettingRow>& tvSettingRows() {
  // Options are found by value, not by position, so the screen format row can list Normal (2)
  // before Zoom (0). The standby row has one option, and its getter always reports 1.
  static const std::vector<SettingRow> rows = {
      {STR_TV_STANDARD,
       {{nullptr, STR_TV_PAL, 0}, {nullptr, STR_TV_SECAM, 1}, {nullptr, STR_TV_NTSC, 2}, {nullptr, STR_TV_AUTO, 3}},
       [](const ConfigValues& v) { return int32_t(v.tvStandard); },
       [](ConfigValues& v, int32_t x) { v.tvStandard = uint8_t(x); }},
      {STR_TV_ASPECT,
       {{nullptr, STR_TV_4_3, 0}, {nullptr, STR_TV_16_9, 1}, {nullptr, STR_TV_AUTO, 2}},
       [](const ConfigValues& v) { return int32_t(v.video21); },
       [](ConfigValues& v, int32_t x) { v.video21 = uint8_t(x); }},
      // The simulated platform offers every output kind.
      {STR_TV_OUTPUT,
       {{nullptr, STR_TV_CVBS, 0},
        {nullptr, STR_TV_RGB, 1},
        {nullptr, STR_TV_SVIDEO, 2},
        {nullptr, STR_TV_YPBPR, 3},
        {nullptr, STR_TV_SECAM, 4}},
       [](const ConfigValues& v) { return int32_t(v.videoOutput22); },
       [](ConfigValues& v, int32_t x) { v.videoOutput22 = uint8_t(x); }},
      {STR_TV_DISPLAY_43,
       {{nullptr, STR_TV_LETTERBOX, 0}, {nullptr, STR_TV_PANSCAN, 1}},
       [](const ConfigValues& v) { return int32_t(v.video24); },
       [](ConfigValues& v, int32_t x) { v.video24 = uint8_t(x); }},
      {STR_TV_SCREEN_FORMAT,
       {{nullptr, STR_TV_NORMAL, 2}, {nullptr, STR_TV_ZOOM, 0}, {nullptr, STR_TV_WIDE, 1}, {nullptr, STR_TV_FIT, 3}},
       [](const ConfigValues& v) { return int32_t(v.video25); },
       [](ConfigValues& v, int32_t x) { v.video25 = uint8_t(x); }},
      {STR_TV_SCART,
       {{nullptr, STR_TV_MASTER, 0}, {nullptr, STR_TV_SLAVE, 1}},
       [](const ConfigValues& v) { return int32_t(v.standbyKind); },
       [](ConfigValues& v, int32_t x) { v.standbyKind = uint8_t(x); }},
      {STR_TV_STANDBY_MODE,
       {{nullptr, STR_TV_STANDBY, 1}},
       [](const ConfigValues&) { return int32_t(1); },
       [](ConfigValues& v, int32_t x) { v.standbyOption = uint8_t(x); }},
  };
  return rows;
}

const std::vector<SettingRow>& recordingSettingRows() {
  // A stored duration of 0 reads as 14400, the 4-hour choice. The margin getters read the low 16
  // bits, while the setters write the whole field. The disk getter maps any nonzero field to 1,
  // which is OFF here.
  static const std::vector<SettingRow> rows = {
      {STR_REC_DURATION,
       {{nullptr, STR_REC_1_HOUR, 3600}, {nullptr, STR_REC_2_HOURS, 7200}, {nullptr, STR_REC_4_HOURS, 14400}},
       [](const ConfigValues& v) { return int32_t(v.recordingDuration == 0 ? 14400 : v.recordingDuration); },
       [](ConfigValues& v, int32_t x) { v.recordingDuration = uint32_t(x); }},
      {STR_REC_START_MARGIN, marginOptions(), [](const ConfigValues& v) { return int32_t(v.marginBefore & 0xFFFF); },
       [](ConfigValues& v, int32_t x) { v.marginBefore = uint32_t(x); }},
      {STR_REC_END_MARGIN, marginOptions(), [](const ConfigValues& v) { return int32_t(v.marginAfter & 0xFFFF); },
       [](ConfigValues& v, int32_t x) { v.marginAfter = uint32_t(x); }},
      {STR_REC_EPG_ON_DISK,
       {{nullptr, STR_MENU_ON, 0}, {nullptr, STR_MENU_OFF, 1}},
       [](const ConfigValues& v) { return int32_t(v.diskOption != 0); },
       [](ConfigValues& v, int32_t x) { v.diskOption = uint32_t(x); }},
  };
  return rows;
}

int OSDSettingsDialog::classInit(Object* self, void*) {
  auto* d = static_cast<OSDSettingsDialog*>(self);
  if (!initDialog(d, STR_MENU_OSD_SETTINGS, kClassId)) return 0;
  const ConfigValues values = configValuesNow();
  // Kept so that osdKeys can tell when renumbering has just been switched on.
  d->renumber = values.renumber;
  const std::vector<SettingRow>& rows = osdSettingRows(productVariant());
  std::vector<InputOptionData> data;
  for (const SettingRow& row : rows) data.push_back(settingOptions(row, values));
  // Only rows that exist get the exclusive callback, with their own index as userData.
  for (int32_t r : {kOsdRenumberRow, kOsdLcnRow})
    if (r < int32_t(data.size())) {
      data[size_t(r)].changed = osdExclusive;
      data[size_t(r)].userData = reinterpret_cast<void*>(intptr_t(r));
    }
  std::vector<InputRowRecord> records;
  for (size_t i = 0; i < rows.size(); i++)
    records.push_back({kLabelText, rows[i].labelId, nullptr, kRowOptions, &data[i]});
  d->form = settingsFormInit(d, records.data(), int32_t(records.size()), kPageWidth, kOsdValueX, osdKeys);
  return d->form != nullptr;
}

void OSDSettingsDialog::classDestroy(Object* self) {
  auto* d = static_cast<OSDSettingsDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

int TVSettingsDialog::classInit(Object* self, void*) {
  auto* d = static_cast<TVSettingsDialog*>(self);
  if (!initDialog(d, STR_MENU_TV_SETTINGS, kClassId)) return 0;
  const ConfigValues values = configValuesNow();
  if (RecordRef<Timer> sleep = timerGet(kSleepTimerId)) {
    const int64_t left = sleep->start - timersNow();
    // The seconds left are rounded to the nearest minute: 89 seconds gives (89 + 30) / 60 = 1, and
    // a start already passed gives 0.
    d->sleepLeft = left > 0 ? int32_t((left + 30) / 60) : 0;
  }
  // Rounds up to a 15-minute step, capped at step 8 (120 minutes). For example, 50 minutes gives
  // (50 + 14) / 15 = 4, which is 60 minutes.
  d->sleepStep = std::min<int32_t>((d->sleepLeft + 14) / 15, kSleepSteps - 1);
  const std::vector<SettingRow>& rows = tvSettingRows();
  std::vector<InputOptionData> data;
  for (const SettingRow& row : rows) data.push_back(settingOptions(row, values));
  data[kTvAspectRow].changed = aspectChanged;
  static const InputOption kNoModulator[] = {{nullptr, STR_TV_NO_MODULATOR, 0}};
  const InputOptionData modulator{1, 0, kNoModulator};
  InputComputedData sleep{kSleepSteps, d->sleepStep, sleepCaption, sleepStepped, nullptr};
  std::vector<InputRowRecord> records;
  for (size_t i = 0; i < rows.size(); i++) {
    // The modulator row goes in before table row 3, pushing the rest down by one.
    if (int32_t(i) == kTvModulatorRow)
      records.push_back({kLabelText, STR_TV_RF_CHANNEL, nullptr, kRowOptions, &modulator});
    records.push_back({kLabelText, rows[i].labelId, nullptr, kRowOptions, &data[i]});
  }
  records.push_back({kLabelText, STR_TV_SLEEP, nullptr, kRowComputed, &sleep});
  d->form = settingsFormInit(d, records.data(), int32_t(records.size()), kPageWidth, kTvValueX, tvKeys);
  if (!d->form) return 0;
  // This platform has no modulator; the standby mode is fixed.
  formSetEnabled(d->form, kTvModulatorRow, 0);
  // kTvSleepRow - 1 is the standby mode row.
  formSetEnabled(d->form, kTvSleepRow - 1, 0);
  // Matches aspectChanged: with aspect set to automatic (value 2), the 4:3 display row starts
  // disabled.
  if (values.video21 == 2) formSetEnabled(d->form, kTvDisplayRow, 0);
  return 1;
}

void TVSettingsDialog::classDestroy(Object* self) {
  auto* d = static_cast<TVSettingsDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

int RecordingSettings::classInit(Object* self, void*) {
  auto* d = static_cast<RecordingSettings*>(self);
  if (!initDialog(d, STR_MENU_RECORDING_SETTINGS, kClassId)) return 0;
  const ConfigValues values = configValuesNow();
  const std::vector<SettingRow>& rows = recordingSettingRows();
  std::vector<InputOptionData> data;
  for (const SettingRow& row : rows) data.push_back(settingOptions(row, values));
  // One action description serves both disk rows, and openDisk tells them apart by row.
  const InputActionData disk{0, kKeyRight, openDisk, nullptr};
  const InputRowRecord records[] = {
      {kLabelText, rows[0].labelId, nullptr, kRowOptions, &data[0]},
      {kLabelText, STR_REC_INTERNAL_DISK, nullptr, kRowAction, &disk},
      {kLabelText, STR_REC_USB_STORE, nullptr, kRowAction, &disk},
      {kLabelText, rows[1].labelId, nullptr, kRowOptions, &data[1]},
      {kLabelText, rows[2].labelId, nullptr, kRowOptions, &data[2]},
      {kLabelText, rows[3].labelId, nullptr, kRowOptions, &data[3]},
  };
  // Form rows: 0 duration, 1 internal disk, 2 USB store, 3 and 4 margins, 5 EPG on disk.
  d->form = settingsFormInit(d, records, 6, kPageWidth, kRecordingValueX, recordingKeys);
  if (!d->form) return 0;
  // Each disk row is enabled only when its store is present, and the EPG-on-disk row follows the
  // internal disk.
  const bool hdd = storage_isPresent("hdd") == 1;
  formSetEnabled(d->form, 1, hdd ? 1 : 0);
  formSetEnabled(d->form, 2, storage_isPresent("usb") == 1 ? 1 : 0);
  formSetEnabled(d->form, 5, hdd ? 1 : 0);
  return 1;
}

void RecordingSettings::classDestroy(Object* self) {
  auto* d = static_cast<RecordingSettings*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}
