/*
 * Decodes DVB subtitle PES payloads into display sets. pes splits a payload into segments, and
 * segment routes them by page and type to handlers that update the epoch's state: the display size
 * and window, the page composition, regions with their pixels and object lists, the CLUTs, and the
 * objects drawn into regions. Until a page composition opens an epoch, only display definitions
 * and page compositions are taken. An end-of-display segment, or the end of a PES with a pending
 * page, makes complete snapshot the page into done_, which take hands out once.
 */
#include "broadcast/subtitles/sub_decoder.h"

#include <algorithm>
#include <new>

#include "broadcast/subtitles/sub_pixels.h"

namespace {

constexpr uint8_t kDataIdentifier = 0x20, kStreamId = 0x00, kSyncByte = 0x0F;
enum Segment : int {
  kPageComposition = 0x10,
  kRegionComposition = 0x11,
  kClutDefinition = 0x12,
  kObjectData = 0x13,
  kDisplayDefinition = 0x14,
  kEndOfDisplaySet = 0x80,
};
enum PageState : int { kNormal = 0, kAcquisitionPoint = 1, kModeChange = 2 };

int u16(const uint8_t* p) { return p[0] << 8 | p[1]; }

// The region depth code as bits per pixel; 0 for the reserved codes.
int32_t depthOf(int code) { return code == 1 ? 2 : code == 2 ? 4 : code == 3 ? 8 : 0; }

}  // namespace

SubDecoder::SubDecoder(int compositionPage, int ancillaryPage)
    : composition_(compositionPage), ancillary_(ancillaryPage) {}

void SubDecoder::pes(const uint8_t* payload, size_t size) {
  // damaged_ counts rejected payloads and segments; parsing stops only on headers that cannot be
  // trusted.
  if (!payload || size < 2 || payload[0] != kDataIdentifier || payload[1] != kStreamId) {
    ++damaged_;
    return;
  }
  const uint8_t* at = payload + 2;
  const uint8_t* const end = payload + size;
  try {
    // Each segment starts with 0x0F; any other byte, such as an end marker, stops the walk.
    while (end - at >= 1 && *at == kSyncByte) {
      if (end - at < 6) {
        ++damaged_;
        break;
      }
      const int type = at[1], page = u16(at + 2);
      // The segment header is the sync byte, type, 2-byte page id and 2-byte length.
      const size_t length = size_t(u16(at + 4));
      if (size_t(end - at - 6) < length) {
        ++damaged_;  // cut short: the rest of this PES cannot be trusted either
        break;
      }
      // A rejected segment is counted, but its length is known, so the next one is still read.
      if (!segment(type, page, at + 6, length)) ++damaged_;
      at += 6 + length;
    }
    // A page without an end-of-display segment is still completed at the end of the PES.
    if (pending_) complete();
  } catch (const std::bad_alloc&) {
    ++damaged_;  // out of memory: what was built so far stays usable
  }
}

bool SubDecoder::take(SubDisplaySet& out) {
  if (!hasDone_) return false;
  out = std::move(done_);
  done_ = SubDisplaySet{};
  hasDone_ = false;
  return true;
}

bool SubDecoder::segment(int type, int page, const uint8_t* body, size_t size) {
  // The ancillary page shares display definitions, CLUTs and objects; its page and region
  // compositions are accepted but ignored, since only the composition page places regions.
  const bool mine = page == composition_, shared = page == ancillary_;
  if (!mine && !shared) return true;
  if (type == kDisplayDefinition) return displayDefinition(body, size);
  if (type == kPageComposition) return !mine || pageComposition(body, size);
  // Until an epoch begins nothing else can be placed.
  if (!acquired_) return true;
  switch (type) {
    case kRegionComposition:
      return !mine || regionComposition(body, size);
    case kClutDefinition:
      return clutDefinition(body, size);
    case kObjectData:
      return objectData(body, size);
    case kEndOfDisplaySet:
      if (mine && pending_) complete();
      return true;
    default:
      return true;  // segments this decoder does not use
  }
}

bool SubDecoder::displayDefinition(const uint8_t* body, size_t size) {
  if (size < 5) return false;
  const bool window = body[0] & 0x08;
  // Sizes are sent minus one, so 719 gives 720.
  const int32_t width = u16(body + 1) + 1, height = u16(body + 3) + 1;
  if ((window && size < 13) || width > kSubMaxDisplay || height > kSubMaxDisplay) return false;
  displayWidth_ = width, displayHeight_ = height;
  windowX_ = window ? u16(body + 5) : 0;
  // The window's minimum x and y sit at bytes 5 and 9; its maxima are not used.
  windowY_ = window ? u16(body + 9) : 0;
  return true;
}

bool SubDecoder::pageComposition(const uint8_t* body, size_t size) {
  // A 2-byte header (timeout, then version and state) followed by 6 bytes per region: id,
  // reserved, x, y.
  if (size < 2 || (size - 2) % 6 != 0) return false;
  const int32_t version = body[1] >> 4;
  const int state = body[1] >> 2 & 3;
  // A mode change always starts an epoch, and an acquisition point only before the first one; a
  // normal update with the current version only shows the page again, with its regions and CLUTs
  // kept.
  if (state == kModeChange || (state == kAcquisitionPoint && !acquired_)) {
    newEpoch();
  } else if (!acquired_) {
    return true;  // a page update before the first epoch: nothing to update
  } else if (version == pageVersion_) {
    pending_ = true;  // the same page shown again
    return true;
  }
  page_.clear();
  // Regions beyond kSubMaxRegions are dropped.
  for (const uint8_t* p = body + 2; p < body + size; p += 6)
    if (page_.size() < size_t(kSubMaxRegions)) page_.push_back({p[0], u16(p + 2), u16(p + 4)});
  pageVersion_ = version;
  timeout_ = body[0];
  pending_ = true;
  return true;
}

bool SubDecoder::regionComposition(const uint8_t* body, size_t size) {
  if (size < 10) return false;
  const int32_t id = body[0], version = body[1] >> 4;
  const bool fill = body[1] & 0x08;
  const int32_t width = u16(body + 2), height = u16(body + 4), depth = depthOf(body[6] >> 2 & 7);
  if (width < 1 || height < 1 || width > kSubMaxDisplay || height > kSubMaxDisplay || !depth) return false;
  Pooled<ObjectRef> objects;
  // The objects are parsed before the region is touched, so a malformed list leaves the region
  // unchanged.
  for (const uint8_t* p = body + 10; p < body + size;) {
    if (body + size - p < 6) return false;
    const int32_t type = p[2] >> 6;
    const ObjectRef o{u16(p), type, u16(p + 2) & 0xFFF, u16(p + 4) & 0xFFF};
    p += type == 1 || type == 2 ? 8 : 6;  // character objects carry their two colours
    if (p > body + size) return false;
    objects.push_back(o);
  }
  Region* r = region(id);
  if (r && r->version == version) return true;  // unchanged
  // The budget counts every other region plus the new size: resizing a 720 by 576 region first
  // subtracts its 414720 pixels.
  const int64_t others = pixelsInUse() - (r ? int64_t{r->width} * r->height : 0);
  if (others + int64_t{width} * height > kSubMaxPixels) return false;
  if (!r && regions_.size() >= size_t(kSubMaxRegions)) return false;
  if (!r || r->width != width || r->height != height || r->depth != depth) {
    // The new bitmap first: without memory the region stays as it was, its size matching its pixels.
    SubPixels fresh(size_t(width) * size_t(height), 0);
    if (!r) {
      regions_.emplace_back();
      r = &regions_.back();
      r->id = id;
    }
    // Pixels are cleared only when the size or depth changes; otherwise the existing drawing
    // stays.
    r->pixels.swap(fresh);
    r->width = width, r->height = height, r->depth = depth;
  }
  r->version = version;
  r->clut = body[7];
  r->objects = std::move(objects);
  if (fill) {
    // The fill code for the depth: byte 8 for 8-bit, the high nibble of byte 9 for 4-bit, and bits
    // 2 to 3 of byte 9 for 2-bit.
    const int code = depth == 8 ? body[8] : depth == 4 ? body[9] >> 4 : body[9] >> 2 & 3;
    std::fill(r->pixels.begin(), r->pixels.end(), uint8_t(code));
  }
  return true;
}

bool SubDecoder::clutDefinition(const uint8_t* body, size_t size) {
  if (size < 2) return false;
  const int32_t id = body[0], version = body[1] >> 4;
  auto found = std::find_if(cluts_.begin(), cluts_.end(), [&](const SubClut& c) { return c.id == id; });
  if (found != cluts_.end() && found->version == version) return true;
  // Edits go to a copy, which starts from the defaults for a new id, so a cut-short definition
  // leaves the stored CLUT as it was.
  SubClut next = found != cluts_.end() ? *found : subDefaultClut(id);
  if (!subDefineClut(next, body + 2, size - 2)) return false;
  next.version = version;
  if (found != cluts_.end()) {
    *found = next;
  } else {
    if (cluts_.size() >= size_t(kSubMaxCluts)) return false;
    cluts_.push_back(next);
  }
  return true;
}

bool SubDecoder::objectData(const uint8_t* body, size_t size) {
  if (size < 3) return false;
  const int32_t id = u16(body);
  // The coding method is in bits 2 to 3 of byte 2, and the non-modifying colour flag in bit 1.
  const int coding = body[2] >> 2 & 3;
  const bool nonModifying = body[2] & 0x02;
  if (coding != 0) return true;  // character-coded objects are not drawn
  if (size < 7) return false;
  const size_t top = size_t(u16(body + 3)), bottom = size_t(u16(body + 5));
  if (7 + top + bottom > size) return false;
  const uint8_t* topData = body + 7;
  // Without a bottom field the top field's lines are repeated on the lines between.
  const uint8_t* bottomData = bottom ? topData + top : topData;
  const size_t bottomSize = bottom ? bottom : top;
  bool whole = true;
  // The object is drawn into every region that places it as a bitmap (type 0), with fresh maps for
  // each placement; a failed draw is reported, but the other draws still run.
  for (Region& r : regions_)
    for (const ObjectRef& o : r.objects) {
      if (o.id != id || o.type != 0) continue;
      const SubCanvas canvas{r.pixels.data(), r.width, r.height, r.depth};
      SubMaps maps;
      whole &= subDrawField(canvas, o.x, o.y, 0, topData, top, maps, nonModifying);
      whole &= subDrawField(canvas, o.x, o.y, 1, bottomData, bottomSize, maps, nonModifying);
    }
  return whole;
}

void SubDecoder::complete() {
  pending_ = false;
  SubDisplaySet set;
  set.displayWidth = displayWidth_, set.displayHeight = displayHeight_;
  set.timeoutSeconds = timeout_;
  set.version = pageVersion_;
  for (const Placed& p : page_) {
    Region* r = region(p.region);
    if (!r) continue;
    SubRegionImage image;
    image.id = r->id;
    // Positions are relative to the display window.
    image.x = windowX_ + p.x, image.y = windowY_ + p.y;
    image.width = r->width, image.height = r->height, image.depth = r->depth;
    const SubClut* c = clut(r->clut);
    // A region whose CLUT never arrived uses the default tables for that id.
    image.palette = subPaletteFor(c ? *c : subDefaultClut(r->clut), r->depth);
    image.pixels = r->pixels;
    set.regions.push_back(std::move(image));
  }
  // A set not yet taken is replaced by the newer one.
  done_ = std::move(set);
  hasDone_ = true;
  ++completed_;
}

void SubDecoder::newEpoch() {
  // The display definition survives an epoch change; only the regions, CLUTs and page are cleared.
  regions_.clear();
  cluts_.clear();
  page_.clear();
  pageVersion_ = -1;
  acquired_ = true;
}

SubDecoder::Region* SubDecoder::region(int32_t id) {
  for (Region& r : regions_)
    if (r.id == id) return &r;
  return nullptr;
}

const SubClut* SubDecoder::clut(int32_t id) const {
  for (const SubClut& c : cluts_)
    if (c.id == id) return &c;
  return nullptr;
}

int64_t SubDecoder::pixelsInUse() const {
  int64_t n = 0;
  // Kept 64-bit so that width times height cannot overflow.
  for (const Region& r : regions_) n += int64_t{r.width} * r.height;
  return n;
}
