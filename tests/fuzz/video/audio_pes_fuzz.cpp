// The live sound path on arbitrary transport packets: PES assembly, finding the coding from the frame
// headers and decoding through libavcodec into 48 kHz stereo. Each 188-byte chunk of the input becomes
// one packet of the audio PID (sync byte and PID forced), so the mutations reach the counters, the PES
// headers and the coded frames.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "devices/decoder/audio_decoder.h"
#include "devices/decoder/pes_assembler.h"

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
  uint8_t packet[188];
  for (size_t at = 0; at < size; at += 188) {
    size_t n = size - at < 188 ? size - at : 188;
    std::memset(packet, 0xFF, sizeof packet);
    std::memcpy(packet, data + at, n);
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>((packet[1] & 0x40) | 0x01);  // PID 0x100, the start flag kept
    packet[2] = 0x00;
    assembler.push(packet);
  }
  assembler.flush();
  delete path.decoder;
  return path.sum == 0xFFFFFFFFu ? 1 : 0;
}
