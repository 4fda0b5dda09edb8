/*
 * Decodes H.264 and HEVC through libavcodec. create finds the decoder, allocates the codec
 * context, parser, packet and frame held in Impl, and opens the codec. feed cuts payloads into
 * units with lavParse, decodePacket sends each unit, and deliver then pulls every finished frame
 * and hands it to the sink as an MpegFrame. finish flushes the parser, drains the decoder and
 * swaps in a new parser, so feed may follow it. Frames in a layout the sink cannot take are
 * counted, with a warning printed once.
 */
#include "devices/decoder/lav_video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cstdio>

#include "devices/decoder/lav_feed.h"
#include "devices/decoder/pes_assembler.h"

// Keeps the library objects out of the header. The destructor frees whatever create managed to
// allocate: the free calls accept null members, and the parser is closed only when present.
struct LavVideoDecoder::Impl {
  AVCodecContext* context = nullptr;
  AVCodecParserContext* parser = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  bool warnedFormat = false;

  ~Impl() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (parser) av_parser_close(parser);
    avcodec_free_context(&context);
  }
};

LavVideoDecoder* LavVideoDecoder::create(Coding coding, MpegFrameSink sink, void* context) {
  av_log_set_level(AV_LOG_FATAL);  // damaged pictures are counted, not told one by one
  const AVCodec* found = avcodec_find_decoder(coding == Coding::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
  if (!found) return nullptr;
  auto* impl = new (std::nothrow) Impl;
  if (!impl) return nullptr;
  impl->context = avcodec_alloc_context3(found);
  impl->parser = av_parser_init(found->id);
  impl->packet = av_packet_alloc();
  impl->frame = av_frame_alloc();
  // Packets carry 90 kHz PES ticks, so the packet time base is set to match, and the stamps come
  // back from the decoder in the same ticks.
  if (impl->context) {
    impl->context->pkt_timebase = AVRational{1, 90000};
    impl->context->thread_count = 1;  // the output's own task is the decoder's one core
  }
  // Any failed allocation or a failed open frees everything at once, through Impl's destructor.
  if (!impl->context || !impl->parser || !impl->packet || !impl->frame ||
      avcodec_open2(impl->context, found, nullptr) < 0) {
    delete impl;
    return nullptr;
  }
  auto* decoder = new (std::nothrow) LavVideoDecoder(impl, sink, context);
  // From here on the wrapper owns Impl; Impl is freed here only when the wrapper could not be
  // made.
  if (!decoder) delete impl;
  return decoder;
}

LavVideoDecoder::~LavVideoDecoder() { delete impl_; }

int LavVideoDecoder::framePeriod90k() const {
  AVRational rate = impl_->context->framerate;
  if (rate.num > 0 && rate.den > 0) {
    // Worked example: 30000/1001 gives 90000 * 1001 / 30000 = 3003 ticks, 25/1 gives 3600, and
    // 50/1 gives 1800.
    int64_t period = static_cast<int64_t>(90000) * rate.den / rate.num;
    if (period >= 900 && period <= 9000) return static_cast<int>(period);  // 10 to 100 frames a second
  }
  return 3600;
}

void LavVideoDecoder::feed(const uint8_t* data, size_t size, int64_t pts) {
  // Missing stamps become AV_NOPTS_VALUE, and the parser is given at most 4 MiB per call.
  lavParse(impl_->parser, impl_->context, data, size, pts == kNoTimestamp ? AV_NOPTS_VALUE : pts, size_t{1} << 22,
           [this](const uint8_t* unit, int unitSize, int64_t stamp) { decodePacket(unit, unitSize, stamp); });
}

void LavVideoDecoder::finish() {
  uint8_t* out = nullptr;
  int outSize = 0;
  // A null, empty parse call makes the parser give up the unit it was holding back while it waited
  // for the next start.
  av_parser_parse2(impl_->parser, impl_->context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
  if (outSize > 0) decodePacket(out, outSize, impl_->parser->pts);
  avcodec_send_packet(impl_->context, nullptr);  // drains
  deliver();
  // After a drain the decoder refuses every further packet until it is flushed; this flush lets
  // the next feed decode again.
  avcodec_flush_buffers(impl_->context);
  // A parser that was flushed loses what it is given next: a fresh one takes the stream from here.
  if (AVCodecParserContext* fresh = av_parser_init(impl_->context->codec_id)) {
    av_parser_close(impl_->parser);
    impl_->parser = fresh;
  }
}

void LavVideoDecoder::decodePacket(const uint8_t* data, int size, int64_t pts) {
  // deliver runs even when the unit was refused, because frames finished earlier may be waiting.
  if (!lavSend(impl_->context, impl_->packet, data, size, pts)) ++errors_;
  deliver();
}

void LavVideoDecoder::deliver() {
  AVFrame* f = impl_->frame;
  while (avcodec_receive_frame(impl_->context, f) == 0) {
    bool planar420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    // The plane conversion reads both chroma planes with one stride, as the MPEG decoder lays them out.
    if (planar420 && f->linesize[1] == f->linesize[2] && f->width > 0 && f->height > 0) {
      int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : kNoTag;
      // Type codes as the MPEG decoder uses them: 1 intra, 3 bidirectional, 2 for every other
      // type.
      int type = f->pict_type == AV_PICTURE_TYPE_I ? 1 : f->pict_type == AV_PICTURE_TYPE_B ? 3 : 2;
      MpegFrame frame{f->width,       f->height,      f->data[0], f->data[1], f->data[2],
                      f->linesize[0], f->linesize[1], pts,        type};
      // The display shape from the sample shape the stream signals (square samples when it signals none).
      AVRational sar =
          f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0 ? f->sample_aspect_ratio : AVRational{1, 1};
      // Worked example: 1440x1080 with 4:3 samples gives 5760:3240, which reduces to 16:9.
      av_reduce(&frame.darNum, &frame.darDen, int64_t{f->width} * sar.num, int64_t{f->height} * sar.den, 1 << 20);
      sink_(frame, context_);
    } else {
      ++unshowable_;
      if (!impl_->warnedFormat)
        std::printf("\n\t[VIDEO API ERROR] pictures in sample format %d cannot be shown\n", f->format);
      impl_->warnedFormat = true;
    }
    // Unreferencing before the next receive gives the frame's buffers back to the decoder.
    av_frame_unref(f);
  }
}
