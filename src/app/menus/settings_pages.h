#pragma once
// The settings pages over the configuration: OSD settings, TV settings and recording settings. OK
// stores the rows, the cancel keys leave the stored configuration as it was.
#include <vector>

#include "app/menus/settings_form.h"

// The option rows of each page, in their order on the page (the TV page's modulator and sleep rows
// and the recording page's disk rows are not option rows and are not listed).
const std::vector<SettingRow>& osdSettingRows(int variant);
const std::vector<SettingRow>& tvSettingRows();
const std::vector<SettingRow>& recordingSettingRows();

class OSDSettingsDialog : public Dialog {
 public:
  ORB_CLASS(OSDSettingsDialog, 115, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  InputTable* form = nullptr;
  uint32_t renumber = 0;  // the renumber option when the page opened
};

class TVSettingsDialog : public Dialog {
 public:
  ORB_CLASS(TVSettingsDialog, 114, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  InputTable* form = nullptr;
  int32_t sleepLeft = 0;  // minutes left of the running sleep timer when the page opened (0: none)
  int32_t sleepStep = 0;  // the chosen step: 0 off, 1..8 for 15..120 minutes
  bool sleepChanged = false;
};

class RecordingSettings : public Dialog {
 public:
  ORB_CLASS(RecordingSettings, 163, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  InputTable* form = nullptr;
};
