#pragma once
// The picture format of the TV settings: where a decoded picture goes in its window, given the shape
// of the picture and the shape of the television. A picture wider than the screen is letterboxed (bars
// above and below) or, on a 4:3 screen set to pan and scan, has its sides cut off; a narrower one gets
// bars at its sides. With the automatic setting the television adapts itself and the picture fills the
// window.
#include <cstdint>

// The TV settings' values: the screen's aspect and how a 4:3 screen shows wide pictures.
enum VideoTvAspect : int { kTvAspect43 = 0, kTvAspect169 = 1, kTvAspectAuto = 2 };
enum VideoWideOn43 : int { kWideLetterbox = 0, kWidePanScan = 1 };

struct VideoRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const VideoRect&) const = default;
};

struct VideoPlacement {
  VideoRect picture;  // the part of the window the picture is drawn into; the rest of it shows bars
  VideoRect source;   // the part of the decoded picture drawn there
};

// darNum : darDen is the picture's display shape (0 : 0 when unknown: the picture fills the window).
VideoPlacement video_place(const VideoRect& window, int pictureWidth, int pictureHeight, int darNum, int darDen,
                           int tvAspect, int wideOn43);
