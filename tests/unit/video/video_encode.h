#pragma once
// Flat pictures coded by a libavcodec encoder as Annex B access units, for the tests.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstdint>
#include <cstring>
#include <vector>

// `count` access units of a width x height picture of luma y and neutral chroma; empty when the
// encoder is missing.
inline std::vector<std::vector<uint8_t>> encodeFlatPictures(const char* encoder, int width, int height, int y,
                                                            int count) {
  std::vector<std::vector<uint8_t>> out;
  av_log_set_level(AV_LOG_FATAL);
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, 25};
  c->framerate = AVRational{25, 1};
  c->gop_size = 1;
  c->max_b_frames = 0;
  av_opt_set(c->priv_data, "preset", "ultrafast", 0);
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  auto take = [&] {
    while (avcodec_receive_packet(c, p) == 0) {
      out.emplace_back(p->data, p->data + p->size);
      av_packet_unref(p);
    }
  };
  if (avcodec_open2(c, codec, nullptr) == 0) {
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
    for (int i = 0; i < count; ++i) {
      av_frame_make_writable(f);
      for (int r = 0; r < height; ++r) std::memset(f->data[0] + r * f->linesize[0], y, static_cast<size_t>(width));
      for (int r = 0; r < height / 2; ++r) {
        std::memset(f->data[1] + r * f->linesize[1], 128, static_cast<size_t>(width / 2));
        std::memset(f->data[2] + r * f->linesize[2], 128, static_cast<size_t>(width / 2));
      }
      f->pts = i;
      avcodec_send_frame(c, f);
      take();
    }
    avcodec_send_frame(c, nullptr);
    take();
  }
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return out;
}
