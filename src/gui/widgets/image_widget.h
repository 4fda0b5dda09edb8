#pragma once
// A picture: an image the widget decoded itself (and frees), or one it borrows.
#include <cstddef>
#include <cstdint>

#include "gui/core/widget.h"

struct Image;

class ImageWidget : public Widget {
 public:
  ORB_CLASS(ImageWidget, 43, Widget)
  static void classDestroy(Object* self);   // frees an owned image
  int paint(GraphicsContext* gc) override;  // the look when set, else the image at x, y

  Image* image = nullptr;
  int32_t owned = 0;
};

ImageWidget* imageWidgetNew();
// Decodes the data and keeps the image as its own, resized to it; 0 (and no image) when it cannot be
// decoded.
int imageSetOwned(ImageWidget* w, const uint8_t* data, size_t size);
// Shows a borrowed image, resized to it; null leaves the size.
void imageSet(ImageWidget* w, Image* image);
