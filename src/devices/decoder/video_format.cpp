#include "devices/decoder/video_format.h"

VideoPlacement video_place(const VideoRect& window, int pictureWidth, int pictureHeight, int darNum, int darDen,
                           int tvAspect, int wideOn43) {
  VideoPlacement place{window, {0, 0, pictureWidth, pictureHeight}};
  if (tvAspect != kTvAspect43 && tvAspect != kTvAspect169) return place;
  if (darNum <= 0 || darDen <= 0 || window.width <= 0 || window.height <= 0) return place;
  // Shapes compared as cross products: picture darNum / darDen against screen tvNum / tvDen.
  const int64_t tvNum = tvAspect == kTvAspect43 ? 4 : 16, tvDen = tvAspect == kTvAspect43 ? 3 : 9;
  const int64_t picture = int64_t{darNum} * tvDen, screen = tvNum * darDen;
  if (picture == screen) return place;
  if (picture > screen) {
    if (tvAspect == kTvAspect43 && wideOn43 == kWidePanScan) {
      // The middle of the picture, as wide as the screen's shape allows, fills the window.
      const int64_t kept = int64_t{pictureWidth} * screen / picture;
      place.source.x = static_cast<int>((pictureWidth - kept) / 2);
      place.source.width = static_cast<int>(kept);
      return place;
    }
    const int64_t height = int64_t{window.height} * screen / picture;
    place.picture.y = window.y + static_cast<int>((window.height - height) / 2);
    place.picture.height = static_cast<int>(height);
    return place;
  }
  const int64_t width = int64_t{window.width} * picture / screen;
  place.picture.x = window.x + static_cast<int>((window.width - width) / 2);
  place.picture.width = static_cast<int>(width);
  return place;
}
