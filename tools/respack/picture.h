#pragma once
// Pictures drawn from a small readable script (see assets/graphics/README.md): filled and stroked
// shapes and text, rasterised with 4 x 4 samples per pixel. A pixel's coverage is its alpha, so
// anti-aliased edges blend over whatever row or window the receiver draws the picture on; pixels
// nothing covers are the colour key.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Picture {
  std::string path;  // member path inside the archive
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;  // 8-bit RGBA, row after row; fully transparent pixels are (0x12, 0x34, 0x56, 0)
};

class PictureScript {
 public:
  // `fontPath`: the outline font used for labels.
  explicit PictureScript(std::string fontPath);
  ~PictureScript();
  PictureScript(const PictureScript&) = delete;
  PictureScript& operator=(const PictureScript&) = delete;

  // Runs one script file: its macros stay known for the files that follow. Pictures are appended to
  // `out`; errors go to `errors` as "file:line: message".
  void run(const std::string& source, const std::string& fileName, std::vector<Picture>& out,
           std::vector<std::string>& errors);

 private:
  struct Impl;
  Impl* impl_;
};

// The eight opaque pieces PREFIX{TL,T,TR,L,R,BL,B,BR}.png of a bevelled frame, one pixel per band,
// outermost band first: `light` on the top and left sides, `dark` on the bottom and right. Edges are
// one pixel long, corners as large as the frame is thick, so the pieces tile without seams.
std::vector<Picture> framePieces(const std::string& prefix, const std::vector<uint32_t>& light,
                                 const std::vector<uint32_t>& dark);

// The PNG bytes (8-bit RGBA, not interlaced) of a picture.
std::vector<uint8_t> png_encodeRgba(const Picture& picture);
