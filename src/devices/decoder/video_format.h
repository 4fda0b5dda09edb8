#pragma once
// The picture format of the TV settings: where a decoded picture goes in its window, given the shape
// of the picture, the shape of the television and the screen format. A picture wider than the screen
// is letterboxed (bars above and below) or, on a 4:3 screen set to pan and scan, has its sides cut
// off (the stream's own pan-and-scan window when it names one, else the middle); a narrower one gets
// bars at its sides. With the automatic setting the television adapts itself and the picture fills
// the window. The screen format then changes that placement as a TV's picture-size modes do: normal
// keeps it, zoom enlarges the picture until it fills the window (cutting instead of bars), wide
// stretches a narrower picture to the window's width, fit always shows the whole picture (bars
// instead of cutting).
#include <cstdint>

// The TV settings' values: the screen's aspect, how a 4:3 screen shows wide pictures and the screen
// format (values as the configuration stores them).
enum VideoTvAspect : int { kTvAspect43 = 0, kTvAspect169 = 1, kTvAspectAuto = 2 };
enum VideoWideOn43 : int { kWideLetterbox = 0, kWidePanScan = 1 };
enum VideoScreenFormat : int { kScreenZoom = 0, kScreenWide = 1, kScreenNormal = 2, kScreenFit = 3 };

struct VideoFormatSetting {
  int tvAspect = kTvAspectAuto;
  int wideOn43 = kWideLetterbox;
  int screenFormat = kScreenNormal;  // a value out of range counts as normal
  bool operator==(const VideoFormatSetting&) const = default;
};

struct VideoRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const VideoRect&) const = default;
};

// A decoded picture as the placement sees it. darNum : darDen is its display shape (0 : 0 when
// unknown: the picture fills the window). The stream's pan-and-scan window for 4:3 screens: its size
// in samples (0 when the stream names none) and how far the centre of the whole picture lies right of
// and below the window's centre, in sixteenths of a sample.
struct VideoShape {
  int width = 0, height = 0;
  int darNum = 0, darDen = 0;
  int panWidth = 0, panHeight = 0;
  int panOffsetX16 = 0, panOffsetY16 = 0;
};

struct VideoPlacement {
  VideoRect picture;  // the part of the window the picture is drawn into; the rest of it shows bars
  VideoRect source;   // the part of the decoded picture drawn there
};

VideoPlacement video_place(const VideoRect& window, const VideoShape& picture, const VideoFormatSetting& format);
