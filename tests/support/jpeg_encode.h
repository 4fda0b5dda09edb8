#pragma once
// A JPEG file made through the system JPEG library, for test and benchmark pictures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
// The JPEG library's header needs size_t and FILE declared first.
#include <jpeglib.h>

// Compresses `width` x `height` pixels of `components` samples in `space` at `quality`.
// `adjust(info)` may change the settings after the defaults are set; `fillRow(y, row)` writes row y
// (width * components samples) into `row`.
template <class Adjust, class FillRow>
std::vector<uint8_t> jpegCompress(int width, int height, int components, J_COLOR_SPACE space, int quality,
                                  Adjust adjust, FillRow fillRow) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  adjust(info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * size_t(components));
  while (info.next_scanline < info.image_height) {
    fillRow(static_cast<int>(info.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}
