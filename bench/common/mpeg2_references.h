#pragma once
// The reference MPEG-2 decoders the decoder benchmarks compare ours with: libavcodec's on one
// thread, and libmpeg2's where the build found it (ORB_HAVE_LIBMPEG2).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#if ORB_HAVE_LIBMPEG2
#include <inttypes.h>
#include <mpeg2dec/mpeg2.h>
#endif
}

#include <cstdint>

namespace orb_bench {

// libavcodec's MPEG-2 decoder on one thread, with a packet and a frame to decode with.
struct AvMpeg2Decoder {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();

  AvMpeg2Decoder() {
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
  }
  ~AvMpeg2Decoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  AvMpeg2Decoder(const AvMpeg2Decoder&) = delete;
  AvMpeg2Decoder& operator=(const AvMpeg2Decoder&) = delete;
};

#if ORB_HAVE_LIBMPEG2
// Decodes [begin, end) once with libmpeg2 and resets it for the next pass; returns how many
// pictures it put out for display.
inline int64_t libmpeg2Pass(mpeg2dec_t* decoder, const uint8_t* begin, const uint8_t* end) {
  const mpeg2_info_t* info = mpeg2_info(decoder);
  int64_t frames = 0;
  mpeg2_buffer(decoder, const_cast<uint8_t*>(begin), const_cast<uint8_t*>(end));
  for (;;) {
    mpeg2_state_t s = mpeg2_parse(decoder);
    if (s == STATE_BUFFER) break;
    if ((s == STATE_SLICE || s == STATE_END || s == STATE_INVALID_END) && info->display_fbuf) ++frames;
  }
  mpeg2_reset(decoder, 1);
  return frames;
}
#endif

}  // namespace orb_bench
