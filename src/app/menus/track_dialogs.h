#pragma once
// The track choices of the channel on air: its audio tracks and its subtitle tracks, each by the name
// of its language (the code itself for languages without a name here). OK passes the highlighted
// track to TV control.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/dialog.h"

class Menu;

// The shown name of a track language: a name for "eng", "deu", "fra", "spa", "ita", "por", else the
// code as it is (at most three letters).
std::u16string trackLanguageName(const char* code);

class AudioSettings : public Dialog {
 public:
  ORB_CLASS(AudioSettings, 182, Dialog)
  static int classInit(Object* self, void* argument);  // fails without a channel on air with tracks
  static void classDestroy(Object* self);
  std::string shownText() const override;
  Menu* menu = nullptr;
  std::vector<std::u16string> names;
};

class SubtitleSettings : public Dialog {
 public:
  ORB_CLASS(SubtitleSettings, 268, Dialog)
  static int classInit(Object* self, void* argument);  // fails without a channel on air with subtitles
  static void classDestroy(Object* self);
  std::string shownText() const override;
  Menu* menu = nullptr;
  std::vector<std::u16string> names;
};
