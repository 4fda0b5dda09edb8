// Image records, format detection and loading from files.
#include "graphics/images/image.h"

#include <cstring>

#include "graphics/screen/fb.h"
#include "graphics/files/file.h"
#include "graphics/draw/gc.h"
#include "graphics/images/gif_decoder.h"
#include "graphics/images/image_new.h"
#include "graphics/images/jpeg_decoder.h"
#include "graphics/images/png_decoder.h"
#include "runtime/pool.h"

// Takes 64-bit sides so the product cannot overflow: 8192 x 8192 passes both side limits but its
// 67,108,864 pixels exceed kImageMaxPixels (16,777,216), so it is refused.
bool image_sizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kImageMaxSide && height <= kImageMaxSide &&
         width * height <= kImageMaxPixels;
}

Image* image_new(int32_t width, int32_t height, int32_t pool) {
  if (!image_sizeAllowed(width, height)) return nullptr;
  // The record starts zeroed, so a failed build can go to image_free with null gc, surface and
  // palette.
  auto* image = static_cast<Image*>(pool_allocZeroed(pool, sizeof(Image)));
  if (!image) return nullptr;
  image->pool = pool;
  image->width = width;
  image->height = height;
  image->gc = gc_newOffscreen(width, height);
  image->surface = image->gc ? image->gc->surface : nullptr;
  // Without a surface the record is unusable; image_free returns the context, if any, and the
  // record.
  if (!image->surface) {
    image_free(image);
    return nullptr;
  }
  return image;
}

bool image_setPalette(Image* image, const uint32_t* colours, int32_t count) {
  if (!image || count < 1) return false;
  // The new palette is allocated and copied before the old one is freed, so on failure the image
  // keeps its previous palette unchanged.
  auto* palette = static_cast<uint32_t*>(pool_alloc(image->pool, count * static_cast<int32_t>(sizeof(uint32_t))));
  if (!palette) return false;
  std::memcpy(palette, colours, static_cast<size_t>(count) * sizeof(uint32_t));
  if (image->palette) pool_free(image->pool, image->palette, image->paletteLength * 4);
  image->palette = palette;
  image->paletteLength = count;
  image->kind = kImageKindPalette;
  return true;
}

void image_free(Image* image) {
  if (!image) return;
  if (image->gc) {
    if (image->gc->surface) fb_freeSurface(image->gc->surface);
    gc_free(image->gc);
  } else if (image->surface) {
    fb_freeSurface(image->surface);
  }
  // The palette is freed before the record, because its pool and length are read from the record.
  if (image->palette) pool_free(image->pool, image->palette, image->paletteLength * 4);
  pool_free(image->pool, image, sizeof(Image));
}

Image* image_decode(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  // The first decoder that accepts the data wins; each returns null on data it does not recognise.
  if (Image* image = png_decode(data, size)) return image;
  if (Image* image = jpeg_decode(data, size)) return image;
  return gif_decode(data, size);
}

namespace {

using Decoder = Image* (*)(const uint8_t*, size_t);

Image* loadWith(const char* path, Decoder decode) {
  int32_t size = 0;
  uint8_t* data = file_readAll(path, POOL_IMAGE, &size);
  if (!data) return nullptr;
  Image* image = decode(data, static_cast<size_t>(size));
  // The file bytes are returned to POOL_IMAGE whether or not decoding succeeded.
  pool_free(POOL_IMAGE, data, size);
  if (image && !image->surface) {
    image_free(image);
    image = nullptr;
  }
  return image;
}

}  // namespace

Image* image_load(const char* path) {
  if (!path) return nullptr;
  // The extension is what follows the last dot of the last path component.
  const char* dot = std::strrchr(path, '.');
  // A slash after the last dot means the dot is in a directory name, as in "dir.v2/file", which
  // gives null. A name ending in a dot reaches the default case.
  if (!dot || std::strchr(dot, '/') || std::strchr(dot, '\\')) return nullptr;
  switch (dot[1]) {
    case 'G':
    case 'g':
      return loadWith(path, gif_decode);
    case 'J':
    case 'j':
      return loadWith(path, jpeg_decode);
    case 'P':
    case 'p':
      return loadWith(path, png_decode);
    default:
      return nullptr;
  }
}

Image* image_loadGif(const char* path) { return path ? loadWith(path, gif_decode) : nullptr; }

Image* image_loadJpeg(const char* path) { return path ? loadWith(path, jpeg_decode) : nullptr; }
