#pragma once
// Encodes synthetic pictures once with libavcodec into an MPEG-2 video elementary stream, the input
// the decoder benchmarks hand to our decoder and to the reference ones. The stream ends with a
// sequence end code.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orb_bench {

// configure(ctx) sets the picture structure and rate control before the encoder opens; with
// AV_CODEC_FLAG_QSCALE each picture carries the context's global quality. paint(frame, t) fills
// picture t of `pictures` (4:2:0, width x height, 25 Hz). Returns no bytes if the encoder does not open.
template <class Configure, class Paint>
std::vector<uint8_t> encodeMpeg2(int width, int height, int pictures, Configure configure, Paint paint) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = {1, 25};
  ctx->framerate = {25, 1};
  configure(ctx);
  std::vector<uint8_t> out;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return out;
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  for (int t = 0; t <= pictures; ++t) {
    AVFrame* f = nullptr;
    if (t < pictures) {
      av_frame_make_writable(frame);
      paint(frame, t);
      frame->pts = t;
      if (ctx->flags & AV_CODEC_FLAG_QSCALE) frame->quality = ctx->global_quality;
      f = frame;
    }
    avcodec_send_frame(ctx, f);
    while (avcodec_receive_packet(ctx, packet) == 0) {
      out.insert(out.end(), packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  }
  const uint8_t end[] = {0, 0, 1, 0xB7};
  if (out.size() < 4 || !std::equal(end, end + 4, out.end() - 4)) out.insert(out.end(), end, end + 4);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return out;
}

}  // namespace orb_bench
