#pragma once
// The DVB subtitle decoder: from the PES payloads of a subtitle stream to display sets. It takes the
// segments of one composition page and its ancillary page (shared CLUTs and objects) and ignores the
// rest: display definition, page composition, region composition, CLUT definition, pixel-coded object
// data and end of display set. A display set is complete at its end segment, or at the end of the PES
// that carried its page composition (streams without end segments).
//
// Epochs: a page in "mode change" starts afresh (regions, CLUTs and objects forgotten); before the
// first mode change or acquisition point every display set is passed over. A page composition of the
// version already shown changes nothing, but its display set completes again (the page is shown anew
// and its time-out starts again). Character-coded objects are not drawn.
//
// Memory is bounded (at most kSubMaxRegions regions, kSubMaxPixels pixels over all of them,
// kSubMaxCluts CLUTs, a display of at most kSubMaxDisplay pixels a side), all from the teletext pool;
// every length and run is checked: a segment longer than its PES is dropped with the rest of that PES,
// a segment whose fields do not fit its length is dropped, and no pixel is written outside its region.
//
// Not shared between tasks: one owner feeds and asks it (the subtitle service guards it).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "broadcast/subtitles/sub_clut.h"
#include "broadcast/subtitles/sub_display.h"

constexpr int kSubMaxRegions = 32, kSubMaxCluts = 16;
constexpr int32_t kSubMaxDisplay = 4096, kSubMaxPixels = 1920 * 1080;

class SubDecoder {
 public:
  SubDecoder(int compositionPage, int ancillaryPage);
  SubDecoder(const SubDecoder&) = delete;
  SubDecoder& operator=(const SubDecoder&) = delete;

  // A PES payload of private_stream_1: data identifier 0x20, stream id 0, segments, end marker 0xFF;
  // anything else is ignored.
  void pes(const uint8_t* payload, size_t size);
  // Moves the latest completed display set to `out`; false when none completed since the last take.
  bool take(SubDisplaySet& out);
  // Display sets completed so far, and segments or payloads dropped as damaged or too big.
  uint32_t completed() const { return completed_; }
  uint32_t damaged() const { return damaged_; }

 private:
  template <class T>
  using Pooled = std::vector<T, PoolAllocator<T, POOL_TELETEXT>>;
  struct ObjectRef {
    int32_t id, type, x, y;
  };
  struct Region {
    int32_t id = 0, version = -1, width = 0, height = 0, depth = 2, clut = 0;
    SubPixels pixels;
    Pooled<ObjectRef> objects;
  };
  struct Placed {
    int32_t region, x, y;
  };

  bool segment(int type, int page, const uint8_t* body, size_t size);
  bool displayDefinition(const uint8_t* body, size_t size);
  bool pageComposition(const uint8_t* body, size_t size);
  bool regionComposition(const uint8_t* body, size_t size);
  bool clutDefinition(const uint8_t* body, size_t size);
  bool objectData(const uint8_t* body, size_t size);
  void complete();
  void newEpoch();
  Region* region(int32_t id);
  const SubClut* clut(int32_t id) const;
  int64_t pixelsInUse() const;

  int composition_, ancillary_;
  int32_t displayWidth_ = kSubDefaultWidth, displayHeight_ = kSubDefaultHeight, windowX_ = 0, windowY_ = 0;
  bool acquired_ = false;  // an epoch began (mode change or acquisition point seen)
  bool pending_ = false;   // a page composition arrived since the last display set completed
  int32_t pageVersion_ = -1, timeout_ = 0;
  Pooled<Placed> page_;
  Pooled<Region> regions_;
  Pooled<SubClut> cluts_;
  SubDisplaySet done_;
  bool hasDone_ = false;
  uint32_t completed_ = 0, damaged_ = 0;
};
