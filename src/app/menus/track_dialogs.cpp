/*
 * Builds the audio, subtitle and multifeed dialogs on a shared TrackDialog: buildTracks sets up
 * the dialog, takes over a row provider of names and places a table with the cursor on the current
 * track. trackKeys handles OK by reading the row under the cursor and passing it through choose,
 * or, for feeds under the multifeed lock, parks it in pinRow and asks for the PIN, with
 * pinAnswered finishing the choice. The feed source is a pair of function pointers registered from
 * outside and shared under a mutex.
 */
#include "app/menus/track_dialogs.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "app/install/manager_window.h"
#include "app/menus/track_tables.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/app_events.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/windows/pin.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kRowHeight = 30, kMaxRows = 8;
const TableColumn kColumns[] = {{48, kAlignEnd, kAlignCentre, kCellNumber, kTrackColNumber},
                                {400, kAlignStart, kAlignCentre, kCellText, kTrackColName}};
// UP/DOWN move, OK takes the track, EXIT closes.
const HelpItem kHelpItems[] = {{kHelpIcon, kCapUp, 4},
                               {kHelpIcon, kCapDown, 4},
                               {kHelpText, STR_HELP_SELECT, 13},
                               {kHelpIcon, kCapOk, 5},
                               {kHelpText, STR_HELP_CONFIRM, 17},
                               {kHelpIcon, kCapExit, 5},
                               {kHelpText, STR_INST_HELP_CLOSE, 15},
                               {kHelpEnd, 0, 0}};
const HelpRow kHelpRows[] = {{kHelpItems, 7}};
const HelpDescription kHelp = {kHelpRows, 1};

struct Named {
  const char* code;
  int32_t textId;
};
const Named kNames[] = {{"eng", STR_LANGUAGE_ENGLISH}, {"deu", STR_LANGUAGE_GERMAN},  {"fra", STR_LANGUAGE_FRENCH},
                        {"spa", STR_LANGUAGE_SPANISH}, {"ita", STR_LANGUAGE_ITALIAN}, {"por", STR_LANGUAGE_PORTUGUESE}};

// Guards g_source; source() returns a copy so the function pointers are called outside the lock.
std::mutex g_sourceLock;
MultifeedSource g_source;

MultifeedSource source() {
  std::lock_guard guard(g_sourceLock);
  return g_source;
}

std::vector<std::u16string> trackNames(const TrackList& tracks) {
  std::vector<std::u16string> names;
  for (const Track& t : tracks) names.push_back(trackLanguageName(t.language));
  return names;
}

// The row of the track the user chose (bit 7 of its kind), else 0.
int32_t chosenRow(const TrackList& tracks) {
  // The first track with bit 7 set wins: kinds {0x01, 0x81} give row 1, and no marked track gives
  // row 0.
  for (size_t i = 0; i < tracks.size(); i++)
    if (tracks[i].kind & 0x80) return int32_t(i);
  return 0;
}

// Passes the row on: the dialog's own choice for its channel, when that channel is still on air.
void choose(TrackDialog* d, int32_t row) {
  RecordRef<Channel> c = tvCurrentChannel();
  // Nothing is passed when the channel on air changed since the dialog opened, or when there is no
  // row (-1).
  if (!c || c->serial != d->channelId || row < 0) return;
  switch (d->classId) {
    case AudioSettings::kClassId:
      tvSelectAudioTrack(row, 0);
      break;
    case SubtitleSettings::kClassId:
      // The chosen track is what the user wants to see: the manager starts the subtitles on it.
      if (tvSelectSubtitleTrack(row)) eventPost(nullptr, kAppSubtitleRequest, nullptr);
      break;
    case CIMultifeedSettings::kClassId:
      // A feed goes to the registered source's choose; without one the choice is dropped.
      if (auto f = source().choose) f(*c.get(), row);
      break;
    default:
      break;
  }
}

int pinAnswered(void*, int32_t granted, void* tag) {
  // The tag carries the dialog's serial; looking it up again means a dialog closed while the PIN
  // was asked gives null and nothing happens.
  auto* d = static_cast<TrackDialog*>(live_findAs<CIMultifeedSettings>(uint32_t(reinterpret_cast<uintptr_t>(tag))));
  if (!d) return 0;
  // pinRow is reset to -1 before the answer is checked, so a refused PIN leaves no choice pending.
  const int32_t row = std::exchange(d->pinRow, -1);
  if (!granted) return 0;
  choose(d, row);
  dialogClose(d, 1);
  return 1;
}

int trackKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<TrackDialog*>(self);
  // Only key presses are handled here; everything else goes to the dialog.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return dialogHandleEvent(self, event);
  switch (event->p[0]) {
    case kKeyOk: {
      // The cursor position becomes a 0-based row, or -1 when there is no row, which choose
      // ignores.
      const int32_t row = trackRowIndex(tableRowPos(d->table, d->table->cursor));
      RecordRef<Configuration> config = configGet();
      // Another feed is another service: the multifeed lock asks the PIN first.
      if (d->classId == CIMultifeedSettings::kClassId && config && config->lockMultifeed) {
        d->pinRow = row;
        pinRequest(pinAnswered, reinterpret_cast<void*>(uintptr_t(d->serial)), 1, 1, nullptr);
        return 1;
      }
      choose(d, row);
      dialogClose(d, 1);
      return 1;
    }
    case kKeyBack:
    case kKeyExit:
    case kKeyMenu:
      dialogClose(d, 0);
      return 1;
    default:
      return dialogHandleEvent(self, event);
  }
}

// Builds the dialog over the rows (taken over), the cursor on `current`.
int buildTracks(TrackDialog* d, ClassId id, int32_t titleId, TrackRows* rows, int32_t current) {
  // Empty names give null rows (see rowsOf), so the dialog fails to open.
  if (!rows) return 0;
  DialogRecord r;
  r.titleId = titleId;
  r.width = 360;
  r.height = 200;
  r.helpHeight = 34;
  // trackKeys closes the dialog itself on OK, at once or after the PIN answer.
  r.okCloses = 0;
  if (!object_initAsParent(d, &r, id)) {
    // The rows are not yet owned by the dialog here, so they are freed directly; after the
    // assignment below destroyTracks frees them.
    object_delete(rows);
    return 0;
  }
  d->rows = rows;
  d->handleEvent = trackKeys;
  if (RecordRef<Channel> c = tvCurrentChannel()) d->channelId = c->serial;
  const int32_t count = int32_t(rows->names.size());
  // The table is sized to the track count but no taller than kMaxRows rows.
  if (!(d->table = tableNew(2, kColumns, std::min(count, kMaxRows), kRowHeight))) return 0;
  tableSetProvider(d->table, rows);
  // Moves the cursor down current times but never past the last row: current 5 with 3 rows gives
  // two steps, ending on row 2.
  for (int32_t i = 0; i < current && i + 1 < count; i++) tableCursorDown(d->table);
  dialogFitContent(d, widgetRect(d->table).width + 8, widgetRect(d->table).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->table, inner.x + 4, inner.y + 4);
  widgetSetHelp(d->table, &kHelp);
  containerSetFocusChild(d, d->table);
  return 1;
}

template <class Rows>
Rows* rowsOf(std::vector<std::u16string> names) {
  // No names means no provider, which makes buildTracks fail.
  if (names.empty()) return nullptr;
  Rows* rows = object_create<Rows>();
  if (rows) rows->names = std::move(names);
  return rows;
}

void destroyTracks(TrackDialog* d) {
  widgetDestroy(d->table);
  object_delete(d->rows);
  d->table = nullptr;
  d->rows = nullptr;
}

}  // namespace

std::u16string trackLanguageName(const char* code) {
  for (const Named& n : kNames)
    if (std::strncmp(code, n.code, 3) == 0) return resString(n.textId);
  std::u16string shown;
  // Unknown codes are shown byte by byte, at most three and stopping at a terminating zero; "xyz"
  // shows as "xyz".
  for (int i = 0; i < 3 && code[i]; i++) shown += char16_t(uint8_t(code[i]));
  return shown;
}

void multifeedSetSource(const MultifeedSource& s) {
  std::lock_guard guard(g_sourceLock);
  g_source = s;
}

bool multifeedAvailable(const Channel& channel) {
  int32_t current = 0;
  auto feeds = source().feeds;
  // Without a registered feeds function no channel has feeds; with one, at least two names are
  // needed.
  return feeds && feeds(channel, &current).size() > 1;
}

std::string TrackDialog::shownText() const { return table ? table->shownText() : std::string(); }

int AudioSettings::classInit(Object* self, void*) {
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return 0;
  return buildTracks(static_cast<AudioSettings*>(self), kClassId, STR_MENU_AUDIO_LANGUAGE,
                     rowsOf<AudioTableProvider>(trackNames(c->audio)), chosenRow(c->audio));
}

void AudioSettings::classDestroy(Object* self) { destroyTracks(static_cast<TrackDialog*>(self)); }

int SubtitleSettings::classInit(Object* self, void*) {
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return 0;
  return buildTracks(static_cast<SubtitleSettings*>(self), kClassId, STR_SUBTITLES,
                     rowsOf<SubtitleTableProvider>(trackNames(c->subtitles)), chosenRow(c->subtitles));
}

void SubtitleSettings::classDestroy(Object* self) { destroyTracks(static_cast<TrackDialog*>(self)); }

int CIMultifeedSettings::classInit(Object* self, void*) {
  RecordRef<Channel> c = tvCurrentChannel();
  auto feeds = source().feeds;
  if (!c || !feeds) return 0;
  int32_t current = 0;
  std::vector<std::u16string> names = feeds(*c.get(), &current);
  // Fewer than two feeds leaves nothing to choose, so the dialog does not open.
  if (names.size() < 2) return 0;
  return buildTracks(static_cast<CIMultifeedSettings*>(self), kClassId, STR_MULTIFEED,
                     rowsOf<CIMultifeedTableProvider>(std::move(names)), current);
}

void CIMultifeedSettings::classDestroy(Object* self) { destroyTracks(static_cast<TrackDialog*>(self)); }
