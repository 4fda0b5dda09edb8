#include "app/menus/track_dialogs.h"

#include <cstring>

#include "app/menus/menu_window.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/windows/menu.h"
#include "store/channels/records.h"

namespace {

constexpr int32_t kWidth = 320;

struct Named {
  const char* code;
  int32_t textId;
};
const Named kNames[] = {{"eng", STR_LANGUAGE_ENGLISH}, {"deu", STR_LANGUAGE_GERMAN},  {"fra", STR_LANGUAGE_FRENCH},
                        {"spa", STR_LANGUAGE_SPANISH}, {"ita", STR_LANGUAGE_ITALIAN}, {"por", STR_LANGUAGE_PORTUGUESE}};

using Choose = int (*)(int track);

// Builds the dialog with one menu entry per track; OK hands the entry's track to `choose`.
template <class D>
int buildTracks(D* d, int32_t titleId, const TrackList& tracks, Choose choose) {
  if (tracks.empty()) return 0;
  DialogRecord r;
  r.titleId = titleId;
  r.width = kWidth + 32;
  r.height = 200;
  r.helpHeight = 34;
  r.okCloses = 0;
  r.userData = reinterpret_cast<void*>(choose);
  if (!object_initAsParent(d, &r, D::kClassId)) return 0;
  std::vector<MenuEntry> entries;
  for (const Track& t : tracks) d->names.push_back(trackLanguageName(t.language));
  for (size_t i = 0; i < d->names.size(); i++) entries.push_back({int32_t(i), 0, 0, d->names[i].c_str(), 0});
  MenuRecord m;
  m.count = int32_t(entries.size());
  m.width = kWidth;
  m.entries = entries.data();
  m.activated = [](Menu* menu, int32_t, void* userData) {
    auto* dialog = static_cast<Dialog*>(userData);
    if (auto choose = reinterpret_cast<Choose>(dialog->userData)) choose(menuCursor(menu));
    dialogClose(dialog, 1);
  };
  m.userData = d;
  if (!(d->menu = menuNew(&m))) return 0;
  widgetResize(d->menu, kWidth, m.count * d->menu->entryHeight);
  dialogFitContent(d, kWidth + 8, m.count * d->menu->entryHeight + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->menu, inner.x + 4, inner.y + 4);
  containerSetFocusChild(d, d->menu);
  return 1;
}

int chooseAudio(int track) { return tvSelectAudioTrack(track, 0); }

}  // namespace

std::u16string trackLanguageName(const char* code) {
  for (const Named& n : kNames)
    if (std::strncmp(code, n.code, 3) == 0) return resString(n.textId);
  std::u16string shown;
  for (int i = 0; i < 3 && code[i]; i++) shown += char16_t(uint8_t(code[i]));
  return shown;
}

int AudioSettings::classInit(Object* self, void*) {
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return 0;
  return buildTracks(static_cast<AudioSettings*>(self), STR_MENU_AUDIO_LANGUAGE, c->audio, chooseAudio);
}

void AudioSettings::classDestroy(Object* self) {
  auto* d = static_cast<AudioSettings*>(self);
  widgetDestroy(d->menu);
  d->menu = nullptr;
}

std::string AudioSettings::shownText() const { return menu ? menuWindowShownText(menu) : std::string(); }

int SubtitleSettings::classInit(Object* self, void*) {
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return 0;
  return buildTracks(static_cast<SubtitleSettings*>(self), STR_SUBTITLES, c->subtitles, tvSelectSubtitleTrack);
}

void SubtitleSettings::classDestroy(Object* self) {
  auto* d = static_cast<SubtitleSettings*>(self);
  widgetDestroy(d->menu);
  d->menu = nullptr;
}

std::string SubtitleSettings::shownText() const { return menu ? menuWindowShownText(menu) : std::string(); }
