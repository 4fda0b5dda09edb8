#pragma once
// H.264 and HEVC elementary streams decoded through libavcodec into 8-bit 4:2:0 frames, handed out in
// display order as the MPEG decoder hands out its own. Not shared between tasks: the live video task
// that owns it is its only user.
#include <cstddef>
#include <cstdint>

#include "devices/decoder/mpeg_decoder.h"

class LavVideoDecoder {
 public:
  enum class Coding { H264, Hevc };
  // Null when libavcodec cannot decode the coding; the caller says so once.
  static LavVideoDecoder* create(Coding coding, MpegFrameSink sink, void* context);
  ~LavVideoDecoder();
  LavVideoDecoder(const LavVideoDecoder&) = delete;
  LavVideoDecoder& operator=(const LavVideoDecoder&) = delete;

  // A PES payload and its time stamp (kNoTimestamp when absent); frames carry it as their tag.
  void feed(const uint8_t* data, size_t size, int64_t pts);
  // The stream ends for now (a still, or a lone picture of a recording's trick play): the units held by
  // the parser and the pictures held for reordering come out, and decoding can start afresh.
  void finish();
  // The frame period in 90 kHz ticks from the stream's timing, 3600 (25 Hz) when it gives none.
  int framePeriod90k() const;
  int64_t errors() const { return errors_; }          // access units the decoder refused
  int64_t unshowable() const { return unshowable_; }  // frames in a sample format we cannot show

 private:
  struct Impl;
  LavVideoDecoder(Impl* impl, MpegFrameSink sink, void* context) : impl_(impl), sink_(sink), context_(context) {}
  void decodePacket(const uint8_t* data, int size, int64_t pts);
  void deliver();

  Impl* impl_;
  MpegFrameSink sink_;
  void* context_;
  int64_t errors_ = 0;
  int64_t unshowable_ = 0;
};
