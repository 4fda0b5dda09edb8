#include "devices/decoder/video_format.h"

#include <algorithm>

namespace {

// The part of `length` samples kept by a cut to `kept`, its centre `offset16` sixteenths of a sample
// before the middle; it never leaves the picture.
void cut(int length, int64_t kept, int offset16, int* from, int* size) {
  kept = std::clamp<int64_t>(kept, 1, length);
  const int64_t start16 = 8 * (length - kept) - offset16;
  *from = static_cast<int>(std::clamp<int64_t>((start16 + 8) / 16, 0, length - kept));
  *size = static_cast<int>(kept);
}

}  // namespace

VideoPlacement video_place(const VideoRect& window, const VideoShape& s, const VideoFormatSetting& format) {
  VideoPlacement place{window, {0, 0, s.width, s.height}};
  if (format.tvAspect != kTvAspect43 && format.tvAspect != kTvAspect169) return place;
  if (s.darNum <= 0 || s.darDen <= 0 || window.width <= 0 || window.height <= 0) return place;
  // Shapes compared as cross products: picture darNum / darDen against screen tvNum / tvDen.
  const bool screen43 = format.tvAspect == kTvAspect43;
  const int64_t tvNum = screen43 ? 4 : 16, tvDen = screen43 ? 3 : 9;
  const int64_t picture = int64_t{s.darNum} * tvDen, screen = tvNum * s.darDen;
  if (picture == screen) return place;
  const int mode =
      format.screenFormat >= kScreenZoom && format.screenFormat <= kScreenFit ? format.screenFormat : kScreenNormal;
  if (picture > screen) {
    const bool panScan = mode == kScreenZoom || (mode != kScreenFit && screen43 && format.wideOn43 == kWidePanScan);
    if (panScan) {
      // Cut to the screen's shape; on a 4:3 screen the stream's own window, where it names one that
      // is narrower than the picture, says how much and where.
      const bool ownWidth = screen43 && s.panWidth > 0 && s.panWidth < s.width;
      const bool ownHeight = screen43 && s.panHeight > 0 && s.panHeight < s.height;
      cut(s.width, ownWidth ? s.panWidth : int64_t{s.width} * screen / picture, s.panOffsetX16, &place.source.x,
          &place.source.width);
      cut(s.height, ownHeight ? s.panHeight : s.height, s.panOffsetY16, &place.source.y, &place.source.height);
      return place;
    }
    const int64_t height = int64_t{window.height} * screen / picture;
    place.picture.y = window.y + static_cast<int>((window.height - height) / 2);
    place.picture.height = static_cast<int>(height);
    return place;
  }
  if (mode == kScreenWide) return place;  // stretched to the window's width
  if (mode == kScreenZoom) {
    // As wide as the window: the top and bottom of the picture are cut.
    cut(s.height, int64_t{s.height} * picture / screen, 0, &place.source.y, &place.source.height);
    return place;
  }
  const int64_t width = int64_t{window.width} * picture / screen;
  place.picture.x = window.x + static_cast<int>((window.width - width) / 2);
  place.picture.width = static_cast<int>(width);
  return place;
}
