// The live sound path on arbitrary transport packets: PES assembly, finding the coding from the frame
// headers and decoding through libavcodec into 48 kHz stereo. Each 188-byte chunk of the input becomes
// one packet of the audio PID (sync byte and PID forced), so the mutations reach the counters, the PES
// headers and the coded frames.
#include <cstddef>
#include <cstdint>

#include "devices/decoder/audio_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "fuzz_packets.h"

namespace {

struct Path {
  AudioDecoder* decoder = nullptr;
  AudioCodec codec = AudioCodec::Unknown;
  unsigned sum = 0;
};

void onBlock(const AudioBlock& b, void* context) {
  auto* path = static_cast<Path*>(context);
  for (int i = 0; i < b.frames * 2; i += 97) path->sum += static_cast<unsigned>(b.samples[i]);
}

void onPes(const PesPacket& pes, void* context) {
  auto* path = static_cast<Path*>(context);
  if (!path->decoder) {
    path->codec = audio_codecOf(pes.payload, pes.size);
    if (path->codec == AudioCodec::Unknown) return;
    path->decoder = AudioDecoder::create(path->codec, onBlock, path);
    if (!path->decoder) return;
  }
  path->decoder->feed(pes.payload, pes.size, pes.pts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Path path;
  PesAssembler assembler(onPes, &path);
  forEachFuzzPacket(data, size, [&](const uint8_t* packet) { assembler.push(packet); });
  assembler.flush();
  delete path.decoder;
  return path.sum == 0xFFFFFFFFu ? 1 : 0;
}
