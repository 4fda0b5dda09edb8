#pragma once
// Audio elementary streams (MPEG audio, AC-3, E-AC-3, AAC in ADTS) decoded through libavcodec into
// 48 kHz interleaved 16-bit stereo. The coding is found from the stream's own frame headers. Not shared
// between tasks: the audio decoder task owns it.
#include <cstddef>
#include <cstdint>

enum class AudioCodec { Unknown, Mpeg, Ac3, Eac3, Aac, Latm };  // Latm: AAC in LATM/LOAS

// The coding of a PES payload from the first frame header in it; Unknown when it shows none.
AudioCodec audio_codecOf(const uint8_t* p, size_t n);
// "mp2", "ac3", "eac3", "aac", or "none".
const char* audio_codecName(AudioCodec codec);

// One decoded block: `frames` stereo sample pairs at 48 kHz, valid during the sink call; pts in 90 kHz
// units, or the last block's plus its length when the stream gave none (-1 before any).
struct AudioBlock {
  int16_t* samples;  // the decoder's own buffer: the sink may change the samples in place
  int frames;
  int64_t pts;
};
using AudioBlockSink = void (*)(const AudioBlock& block, void* context);

class AudioDecoder {
 public:
  // Null when libavcodec cannot decode the coding (a diagnostic says why).
  static AudioDecoder* create(AudioCodec codec, AudioBlockSink sink, void* context);
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // A PES payload and its time stamp (kNoTimestamp when absent). Frames may span payloads.
  void feed(const uint8_t* data, size_t size, int64_t pts);
  int64_t decoded() const { return decoded_; }  // coded frames decoded
  int64_t errors() const { return errors_; }    // coded frames refused by the decoder

 private:
  struct Impl;
  AudioDecoder(Impl* impl, AudioBlockSink sink, void* context) : impl_(impl), sink_(sink), context_(context) {}
  void decodePacket(const uint8_t* data, int size, int64_t pts);
  void deliver();

  Impl* impl_;
  AudioBlockSink sink_;
  void* context_;
  int64_t decoded_ = 0;
  int64_t errors_ = 0;
  int64_t nextPts_ = -1;
};
