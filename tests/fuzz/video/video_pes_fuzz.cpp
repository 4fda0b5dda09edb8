// The live video path on arbitrary transport packets: PES assembly, the PCR, the decoder with its
// picture tags and the clock's rules, as the live decoder task drives them (without waiting). Each
// 188-byte chunk of the input becomes one packet of the video PID (sync byte and PID forced), so the
// mutations reach the adaptation field, the counters and the PES headers.
#include <cstddef>
#include <cstdint>

#include "devices/decoder/av_clock.h"
#include "devices/decoder/mpeg_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "fuzz_packets.h"

namespace {

struct Path {
  MpegDecoder* decoder = nullptr;
  AvClock clock;
  int64_t nowUs = 0;
  unsigned sum = 0;
};

void onFrame(const MpegFrame& f, void* context) {
  auto* path = static_cast<Path*>(context);
  int period = path->decoder->framePeriod90k();
  int64_t pts = path->clock.resolve(f.tag, period, path->nowUs), wait = 0;
  path->clock.frame(pts, period, path->nowUs, &wait);
  for (int y = 0; y < f.height; y += 7) path->sum += f.y[y * f.yStride + f.width - 1] + f.cr[(y / 2) * f.cStride];
}

void onPes(const PesPacket& pes, void* context) {
  auto* path = static_cast<Path*>(context);
  path->decoder->tagNextPicture(path->clock.stamp(pes.pts, pes.mark, path->nowUs));
  path->decoder->feed(pes.payload, pes.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Path path;
  if (!path.decoder) path.decoder = MpegDecoder::create(onFrame, &path);
  if (!path.decoder) return 0;
  PesAssembler assembler(onPes, &path);
  path.decoder->reset();
  path.clock.reset();
  forEachFuzzPacket(data, size, [&](const uint8_t* packet) {
    path.nowUs += 5000;
    bool discontinuity = false;
    int64_t pcr = ts_pcr90k(packet, &discontinuity);
    if (pcr != kNoTimestamp) path.clock.onPcr(pcr, discontinuity, path.nowUs);
    assembler.push(packet, path.clock.segment());
  });
  assembler.flush();
  path.decoder->finish();
  return 0;
}
