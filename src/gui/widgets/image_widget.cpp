/*
 * Shows one image, either decoded from bytes and owned or borrowed from the caller. Every setter
 * first drops the previous image through dropOwned, so the owned flag always matches the current
 * pointer.
 */
#include "gui/widgets/image_widget.h"

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/core/look.h"

namespace {

void dropOwned(ImageWidget* w) {
  if (w->owned) image_free(w->image);
  w->image = nullptr;
  w->owned = 0;
}

}  // namespace

void ImageWidget::classDestroy(Object* self) { dropOwned(static_cast<ImageWidget*>(self)); }

int ImageWidget::paint(GraphicsContext* gc) {
  // When a look is set, it draws everything and the plain image path is not used.
  if (Look* look = widgetLook(this)) return lookDraw(look, this, gc);
  if (!image || !widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  gc_drawImage(gc, image, r.x, r.y);
  return 1;
}

ImageWidget* imageWidgetNew() { return object_create<ImageWidget>(); }

int imageSetOwned(ImageWidget* w, const uint8_t* data, size_t size) {
  if (!w) return 0;
  Image* image = data ? image_decode(data, size) : nullptr;
  // The old image goes even when decoding fails, which leaves the widget empty.
  dropOwned(w);
  if (!image) return 0;
  w->image = image;
  w->owned = 1;
  widgetResize(w, image->width, image->height);
  return 1;
}

void imageSet(ImageWidget* w, Image* image) {
  if (!w) return;
  dropOwned(w);
  w->image = image;
  if (image) widgetResize(w, image->width, image->height);
}
