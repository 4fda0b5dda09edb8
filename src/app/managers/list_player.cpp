#include "app/managers/list_player.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/install/manager_window.h"
#include "app/managers/pvr_man_provider.h"
#include "graphics/draw/gc.h"
#include "graphics/files/file.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "pvr/recordings/dvr_player.h"
#include "runtime/pool.h"

bool listPlayerPlays(int mediaKind) { return mediaKind == kMediaAudio || mediaKind == kMediaPicture; }

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

bool playable(const RecordingRef& r) { return r && listPlayerPlays(r->mediaKind); }

int32_t count(const ListPlayer* p) { return p->items ? int32_t(p->items->size()) : 0; }

bool isJpeg(const std::string& path) {
  const std::string ext = pvrUpperExtension(path);
  return ext == ".JPG" || ext == ".JPEG";
}

// The picture of the file, reduced on decoding where the decoder can (JPEG) and otherwise as it is;
// paint fits it into the area. Null when no decoder takes it.
Image* loadPicture(const std::string& path, int32_t width, int32_t height) {
  if (isJpeg(path))
    if (Image* image = image_loadJpegScaled(path.c_str(), width, height)) return image;
  int32_t size = 0;
  uint8_t* bytes = file_readAll(path.c_str(), POOL_IMAGE, &size);
  if (!bytes) return nullptr;
  Image* image = size > 0 ? image_decode(bytes, size_t(size)) : nullptr;
  pool_free(POOL_IMAGE, bytes, size);
  return image;
}

// Stops the player when it plays this list's current music.
void stopOwnMusic(ListPlayer* p) {
  const Recording* r = listPlayerCurrent(p);
  RecordingRef playing = playerRecording();
  if (r && r->mediaKind == kMediaAudio && playing && playing->id == r->id) playerStop();
}

void dropPicture(ListPlayer* p) {
  image_free(p->picture);
  p->picture = nullptr;
  p->undecodable = false;
}

// Draws the new state: a preview with its window behind it; full screen composed anew, so that music
// (which draws nothing) leaves no picture behind.
void refresh(ListPlayer* p) {
  if (!widgetIsShown(p)) return;
  if (p->preview) {
    WidgetContainer* parent = widgetParent(p);
    widgetRedraw(parent ? static_cast<Widget*>(parent) : p);
    return;
  }
  widgetHide(p);
  desktopShowAndFocus(desktopGet(), p);
}

// Starts the entry at the index: decodes a picture or starts the music. Music that cannot start is
// passed over at the next tick like music that ended.
void begin(ListPlayer* p) {
  dropPicture(p);
  p->ticks = 0;
  p->paused = false;
  const Recording* r = listPlayerCurrent(p);
  if (!r) return;
  if (r->mediaKind == kMediaPicture) {
    const Rect area = widgetRect(p);
    p->picture = loadPicture(r->mediaPath, area.width, area.height);
    p->undecodable = !p->picture;
  } else {
    playerPlay(std::make_shared<Recording>(*r));
  }
  refresh(p);
}

void finish(ListPlayer* p) {
  stopOwnMusic(p);
  dropPicture(p);
  p->index = count(p);
  ticksStop(p);
  if (p->preview) return refresh(p);
  auto ended = std::exchange(p->ended, nullptr);
  const uint32_t owner = p->owner;
  managerClose(p);
  if (ended) ended(owner);
}

// Whether the current music is over: the player plays something else, nothing, or stands at the end.
bool musicOver(const Recording& r) {
  RecordingRef playing = playerRecording();
  if (!playing || playing->id != r.id) return true;
  const PlayerView view = playerView();
  return view.mode == kPlayerStopped || view.pausedByEnd;
}

void tick(ListPlayer* p) {
  const Recording* r = listPlayerCurrent(p);
  if (!r) return finish(p);
  if (p->paused) return;
  if (r->mediaKind == kMediaAudio ? musicOver(*r) : ++p->ticks >= kListPictureTicks) listPlayerStep(p, 1);
}

void pause(ListPlayer* p) {
  const Recording* r = listPlayerCurrent(p);
  if (!r) return;
  p->paused = !p->paused;
  if (r->mediaKind == kMediaAudio) p->paused ? playerPause() : playerResume();
}

int handleEvents(EventListener* self, const UiEvent* event) {
  auto* p = static_cast<ListPlayer*>(self);
  if (event->kind == kEventTick) {
    tick(p);
    return 1;
  }
  if (event->kind != kEventKey || p->preview) return containerHandleEvent(self, event);
  if (event->p[1] != kKeyPressed) return 1;
  const intptr_t key = event->p[0];
  // The remote's right and left keys share their codes with the volume keys, its up and down keys with
  // the channel keys: all of them step through the list here.
  if (key == kKeyOk || isRightKey(key) || key == kKeyChUp)
    listPlayerStep(p, 1);
  else if (isLeftKey(key) || key == kKeyChDown)
    listPlayerStep(p, -1);
  else if (key == kKeyPause)
    pause(p);
  else if (key == kKeyStop || key == kKeyBack || isExitKey(key))
    finish(p);
  return 1;
}

}  // namespace

const Recording* listPlayerCurrent(const ListPlayer* p) {
  return p && p->index >= 0 && p->index < count(p) ? (*p->items)[size_t(p->index)].get() : nullptr;
}

void listPlayerStep(ListPlayer* p, int direction) {
  if (!p || !p->items) return;
  stopOwnMusic(p);
  int32_t i = p->index + direction;
  while (i >= 0 && i < count(p) && !playable((*p->items)[size_t(i)])) i += direction;
  if (i < 0) return begin(p);  // before the first: the current entry again
  p->index = i;
  if (i >= count(p)) return finish(p);
  begin(p);
}

int ListPlayer::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<ListPlayerRecord*>(argument);
  HandleEvent handler = handleEvents;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* p = static_cast<ListPlayer*>(self);
  p->items = new std::vector<RecordingRef>(rec.items);
  p->preview = rec.preview;
  p->owner = rec.owner;
  p->ended = rec.ended;
  p->index = std::max(0, rec.start) - 1;
  widgetSetBounds(p, rec.x, rec.y, rec.width, rec.height);
  return 1;
}

void ListPlayer::classDestroy(Object* self) {
  auto* p = static_cast<ListPlayer*>(self);
  ticksStop(p);
  stopOwnMusic(p);
  dropPicture(p);
  delete p->items;
  p->items = nullptr;
}

// A picture fitted into the area on black, keeping its shape; music shows nothing of its own.
int ListPlayer::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Recording* r = listPlayerCurrent(this);
  if (!r || r->mediaKind != kMediaPicture) return 1;
  const Rect area = widgetRect(this);
  gc_fillRect(gc, area.x, area.y, area.width, area.height, kBlack);
  if (undecodable) {
    drawTextWrapped(gc, resString(STR_MGR_PICTURE_UNREADABLE),
                    Rect{area.x + 4, area.y + 4, area.width - 8, area.height - 8}, kAlignCentre, themeColour(3, 0));
    return 1;
  }
  if (!picture || picture->width <= 0 || picture->height <= 0) return 1;
  // The largest size of the picture's shape within the area, never enlarged.
  int64_t w = picture->width, h = picture->height;
  if (w > area.width || h > area.height) {
    if (w * area.height > h * area.width) {
      h = std::max<int64_t>(1, h * area.width / w);
      w = area.width;
    } else {
      w = std::max<int64_t>(1, w * area.height / h);
      h = area.height;
    }
  }
  gc_drawImageScaled(gc, picture, area.x + int32_t((area.width - w) / 2), area.y + int32_t((area.height - h) / 2),
                     int32_t(w), int32_t(h), 0, 0, picture->width, picture->height);
  return 1;
}

std::string ListPlayer::shownText() const {
  const Recording* r = listPlayerCurrent(this);
  if (!r) return "ended";
  std::string text = std::to_string(index + 1) + "/" + std::to_string(count(this)) + " ";
  for (char16_t c : r->title) text += c < 0x80 ? char(c) : '?';
  if (undecodable) text += " unreadable";
  return paused ? text + " paused" : text;
}

ListPlayer* listPlayerNew(const ListPlayerRecord& record) {
  const auto from = std::min<size_t>(size_t(std::max(0, record.start)), record.items.size());
  auto it = std::find_if(record.items.begin() + std::ptrdiff_t(from), record.items.end(), playable);
  if (it == record.items.end()) return nullptr;
  ListPlayer* p = object_create<ListPlayer>(const_cast<ListPlayerRecord*>(&record));
  if (!p) return nullptr;
  p->index = int32_t(it - record.items.begin());
  if (record.parent) {
    containerAddChild(record.parent, p, record.x - widgetRect(record.parent).x, record.y - widgetRect(record.parent).y);
  } else {
    widgetSetVisible(p, 0);
    containerAttach(desktopGet(), p);
  }
  begin(p);
  ticksStartEvery(p, kListTickMs);
  if (!record.parent) desktopShowAndFocus(desktopGet(), p);
  return p;
}
