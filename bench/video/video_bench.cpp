// Our MPEG-2 video decoder against libmpeg2's and libavcodec's on the same bytes: two seconds of a
// moving 720 x 576 picture at 25 Hz (gradients, grain, a panning checkerboard), encoded once by
// libavcodec with I, P and B pictures (12-picture GOPs, two B pictures between references). Each
// iteration decodes all 50 pictures; "realtime" reports how many times faster than 25 Hz that is.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/mpeg2_encode.h"
#include "common/mpeg2_references.h"
#include "common/ratio_main.h"
#include "devices/decoder/mpeg_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 720, kHeight = 576, kFrames = 50;

// Fills one 4:2:0 picture for time t. Seeding the noise with 1 + t makes each picture's grain
// reproducible and different from its neighbours'.
void paint(AVFrame* frame, int t) {
  uint32_t noise = 1u + static_cast<uint32_t>(t);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      // The top three bits of the state give grain from -4 to 3.
      int grain = static_cast<int>(noise >> 29) - 4;
      // The gradient moves 4 pixels per picture to the side and 2 down.
      int v = static_cast<int>(128 + 80 * std::sin((x + 4 * t) * 0.031) * std::cos((y + 2 * t) * 0.017)) + grain;
      // Squares of 48 pixels, shifted 6 pixels per picture, invert the value on alternate squares;
      // at t = 0, x = 50, y = 0 falls in square 1 and is inverted.
      if (((x + 6 * t) / 48 + y / 48) % 2) v = 255 - v;
      frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(v < 16 ? 16 : v > 235 ? 235 : v);
    }
  // The chroma planes are half width and half height. Cb ramps from 64 to 191 over 360 columns and
  // moves one column per picture; Cr ramps down the plane, and y = 287 gives 64 + 127 = 191.
  for (int y = 0; y < kHeight / 2; ++y)
    for (int x = 0; x < kWidth / 2; ++x) {
      frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(64 + ((x + t) % 360) * 128 / 360);
      frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(64 + y * 128 / (kHeight / 2));
    }
}

Bytes encode() {
  return orb_bench::encodeMpeg2(
      kWidth, kHeight, kFrames,
      [](AVCodecContext* ctx) {
        ctx->gop_size = 12;
        ctx->max_b_frames = 2;
        ctx->bit_rate = 5000000;
        ctx->rc_max_rate = 8000000;
        ctx->rc_buffer_size = 1835008;
      },
      paint);
}

const Bytes& stream() {
  // Encoded on the first call and kept for the program's life, so every decoder gets identical
  // bytes and the encoding is never timed.
  static const Bytes bytes = encode();
  return bytes;
}

void report(benchmark::State& state, int64_t frames) {
  // frames is the total over all iterations, so each iteration must have produced all 50 pictures.
  // realtime is a rate: two seconds of video per iteration divided by the measured time, so 100
  // iterations in 4 s gives 50.
  if (frames != kFrames * static_cast<int64_t>(state.iterations())) state.SkipWithError("pictures went missing");
  state.counters["realtime"] = benchmark::Counter(
      static_cast<double>(kFrames) / 25.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// context is the int64_t counter given to create.
void countFrame(const MpegFrame&, void* context) { ++*static_cast<int64_t*>(context); }

void BM_Video_Ours(benchmark::State& state) {
  const Bytes& bytes = stream();
  int64_t frames = 0;
  // One decoder is reused across iterations; its callback adds to frames.
  MpegDecoder* decoder = MpegDecoder::create(countFrame, &frames);
  for (auto _ : state) {
    // The whole stream goes in one call, and finish ends each pass, so every iteration is a
    // complete decode.
    decoder->feed(bytes.data(), bytes.size());
    decoder->finish();
  }
  delete decoder;
  report(state, frames);
}

// libavcodec takes one picture per packet: its parser cuts the stream once, before the timing.
std::vector<Bytes> pictures(const AVCodec* codec) {
  std::vector<Bytes> out;
  // A padded copy, since libavcodec may read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the end
  // of its input, and those bytes must be zero.
  Bytes bytes = stream();
  bytes.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  AVCodecParserContext* parser = av_parser_init(codec->id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  const uint8_t* at = bytes.data();
  // Counts only the stream's own bytes, so the padding is never parsed.
  int left = static_cast<int>(stream().size());
  for (bool flushing = false;;) {
    uint8_t* piece = nullptr;
    int pieceSize = 0;
    // Once the input is used up, calls with no data flush the parser, which can still hand out the
    // last picture; the loop ends when such a call returns nothing.
    int used = av_parser_parse2(parser, ctx, &piece, &pieceSize, flushing ? nullptr : at, flushing ? 0 : left,
                                AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    // Copied, because the piece points into buffers that the next parser call may reuse.
    if (pieceSize > 0) out.emplace_back(piece, piece + pieceSize);
    if (flushing) {
      if (pieceSize == 0) break;
      continue;
    }
    at += used;
    left -= used;
    if (left == 0) flushing = true;
  }
  av_parser_close(parser);
  avcodec_free_context(&ctx);
  // Each packet gets its own zero padding; the packet size below leaves it out.
  for (Bytes& p : out) p.resize(p.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  return out;
}

void BM_Video_Libavcodec(benchmark::State& state) {
  orb_bench::AvMpeg2Decoder av;
  std::vector<Bytes> packets = pictures(av.codec);
  AVCodecContext* ctx = av.ctx;
  AVPacket* packet = av.packet;
  AVFrame* frame = av.frame;
  int64_t frames = 0;
  for (auto _ : state) {
    for (Bytes& p : packets) {
      packet->data = p.data();
      packet->size = static_cast<int>(p.size() - AV_INPUT_BUFFER_PADDING_SIZE);
      avcodec_send_packet(ctx, packet);
      while (avcodec_receive_frame(ctx, frame) == 0) ++frames;
    }
    // Sending null drains the pictures still held back for reordering; flush_buffers then resets
    // the context, so the next iteration can send packets again after the end of the stream.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0) ++frames;
    avcodec_flush_buffers(ctx);
  }
  report(state, frames);
}

#if ORB_HAVE_LIBMPEG2
void BM_Video_Libmpeg2(benchmark::State& state) {
  const Bytes& bytes = stream();
  mpeg2dec_t* decoder = mpeg2_init();
  int64_t frames = 0;
  // The decoder is reused, and the picture count that each pass returns is added up for report.
  for (auto _ : state) frames += orb_bench::libmpeg2Pass(decoder, bytes.data(), bytes.data() + bytes.size());
  mpeg2_close(decoder);
  report(state, frames);
}
BENCHMARK(BM_Video_Libmpeg2)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Video_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Video_Libavcodec)->Unit(benchmark::kMillisecond);

}  // namespace

#if ORB_HAVE_LIBMPEG2
ORB_BENCH_RATIO(BM_Video_Ours, BM_Video_Libmpeg2);
#endif
ORB_BENCH_RATIO(BM_Video_Ours, BM_Video_Libavcodec);
ORB_BENCH_RATIO_MAIN()
