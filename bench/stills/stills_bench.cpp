// Our MPEG-2 still decoder against libavcodec's and libmpeg2's on the same bytes: a 720 x 576 intra
// still of a synthetic picture (gradients, grain and hard edges), encoded once by libavcodec.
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
constexpr int kWidth = 720, kHeight = 576;

// Fills the frame's three planes: luma is a wave plus grain, inverted in alternate 48-pixel
// squares and clamped to 16..235, and the half-size chroma planes are ramps from 64 to 191,
// running across in the second plane and down in the third.
void paint(AVFrame* frame, int) {
  uint32_t noise = 1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A linear congruential step whose top four bits give grain from -8 to 7.
      noise = noise * 1103515245 + 12345;
      int grain = static_cast<int>(noise >> 28) - 8;
      int v = static_cast<int>(128 + 90 * std::sin(x * 0.031) * std::cos(y * 0.017)) + grain;
      if ((x / 48 + y / 48) % 2) v = 255 - v;
      frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(v < 16 ? 16 : v > 235 ? 235 : v);
    }
  for (int y = 0; y < kHeight / 2; ++y)
    for (int x = 0; x < kWidth / 2; ++x) {
      frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(64 + x * 128 / (kWidth / 2));
      frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(64 + y * 128 / (kHeight / 2));
    }
}

Bytes encodeStill(int qscale) {
  return orb_bench::encodeMpeg2(
      kWidth, kHeight, 1,
      [qscale](AVCodecContext* ctx) {
        // No GOP and no B-frames keep the single frame intra-coded; the QSCALE flag with this
        // global quality fixes the quantiser scale, 2 for fine and 12 for coarse.
        ctx->gop_size = 0;
        ctx->max_b_frames = 0;
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * qscale;
      },
      paint);
}

const Bytes& still(int qscale) {
  // Both stills are encoded together on the first call; any qscale other than 2 gets the coarse
  // one.
  static const Bytes q2 = encodeStill(2), q12 = encodeStill(12);
  return qscale == 2 ? q2 : q12;
}

void countFrame(const MpegFrame&, void* context) { ++*static_cast<int*>(context); }

void BM_Still_Ours(benchmark::State& state) {
  const Bytes& bytes = still(static_cast<int>(state.range(0)));
  int frames = 0;
  // countFrame adds one to frames for each picture the decoder delivers.
  MpegDecoder* decoder = MpegDecoder::create(countFrame, &frames);
  for (auto _ : state) {
    decoder->feed(bytes.data(), bytes.size());
    // finish ends the stream after each feed, so every iteration yields its frame; the check after
    // the loop expects exactly one frame per iteration.
    decoder->finish();
  }
  delete decoder;
  if (frames != static_cast<int>(state.iterations())) state.SkipWithError("a still did not decode");
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_Still_Libavcodec(benchmark::State& state) {
  // A copy padded with AV_INPUT_BUFFER_PADDING_SIZE zero bytes, as libavcodec expects, while the
  // packet size stays the still's own.
  Bytes bytes = still(static_cast<int>(state.range(0)));
  size_t size = bytes.size();
  bytes.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  orb_bench::AvMpeg2Decoder av;
  AVCodecContext* ctx = av.ctx;
  AVPacket* packet = av.packet;
  AVFrame* frame = av.frame;
  int64_t frames = 0;
  for (auto _ : state) {
    packet->data = bytes.data();
    packet->size = static_cast<int>(size);
    avcodec_send_packet(ctx, packet);
    // A null packet starts draining, so the frame comes out now; the flush returns the decoder to
    // its start, so the next send is accepted.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0) ++frames;
    avcodec_flush_buffers(ctx);
  }
  if (frames != state.iterations()) state.SkipWithError("a still did not decode");
}

#if ORB_HAVE_LIBMPEG2
void BM_Still_Libmpeg2(benchmark::State& state) {
  Bytes bytes = still(static_cast<int>(state.range(0)));
  mpeg2dec_t* decoder = mpeg2_init();
  int64_t frames = 0;
  for (auto _ : state) frames += orb_bench::libmpeg2Pass(decoder, bytes.data(), bytes.data() + bytes.size());
  mpeg2_close(decoder);
  // libmpeg2Pass returns how many frames it delivered; fewer than one per iteration marks the run
  // as errored.
  if (frames < state.iterations()) state.SkipWithError("a still did not decode");
}
BENCHMARK(BM_Still_Libmpeg2)->Arg(2)->Arg(12);
#else
// libmpeg2 is missing here: only the libavcodec comparison runs.
#endif

BENCHMARK(BM_Still_Ours)->Arg(2)->Arg(12);
BENCHMARK(BM_Still_Libavcodec)->Arg(2)->Arg(12);

}  // namespace

// Ratios per quantiser scale: our decoder's time divided by each library's time on the same still.
ORB_BENCH_RATIO(BM_Still_Ours / 2, BM_Still_Libavcodec / 2);
ORB_BENCH_RATIO(BM_Still_Ours / 12, BM_Still_Libavcodec / 12);
#if ORB_HAVE_LIBMPEG2
ORB_BENCH_RATIO(BM_Still_Ours / 2, BM_Still_Libmpeg2 / 2);
ORB_BENCH_RATIO(BM_Still_Ours / 12, BM_Still_Libmpeg2 / 12);
#endif
ORB_BENCH_RATIO_MAIN()
