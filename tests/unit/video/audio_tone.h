#pragma once
// Coded audio frames of a 1 kHz tone, made with libavcodec's own encoders, for the sound tests.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// ADTS header for one AAC-LC frame of `size` payload bytes, 48 kHz stereo.
inline std::vector<uint8_t> adtsHeader(size_t size) {
  size_t n = size + 7;
  return {0xFF,
          0xF1,
          static_cast<uint8_t>((1 << 6) | (3 << 2)),
          static_cast<uint8_t>((2 << 6) | (n >> 11)),
          static_cast<uint8_t>(n >> 3),
          static_cast<uint8_t>(((n & 7) << 5) | 0x1F),
          0xFC};
}

// One AAC-LC frame of 48 kHz stereo in a LOAS frame whose LATM mux element carries its configuration.
inline std::vector<uint8_t> loasFrame(const uint8_t* payload, size_t size) {
  std::vector<uint8_t> bits;
  auto put = [&](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(static_cast<uint8_t>((v >> i) & 1));
  };
  put(0, 1);                                              // useSameStreamMux: the configuration follows
  put(0, 1), put(1, 1), put(0, 6), put(0, 4), put(0, 3);  // version 0, same framing, one program and layer
  put(2, 5), put(3, 4), put(2, 4), put(0, 3);             // AAC-LC, 48 kHz, stereo
  put(0, 3), put(0xFF, 8);                                // frame length type 0, buffer fullness
  put(0, 1), put(0, 1);                                   // no other data, no CRC
  for (size_t left = size;; left -= 255) {
    put(static_cast<uint32_t>(std::min<size_t>(left, 255)), 8);
    if (left < 255) break;
  }
  for (size_t i = 0; i < size; ++i) put(payload[i], 8);
  while (bits.size() % 8) bits.push_back(0);
  size_t length = bits.size() / 8;
  std::vector<uint8_t> out{0x56, static_cast<uint8_t>(0xE0 | (length >> 8)), static_cast<uint8_t>(length)};
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t b = 0; b < 8; ++b) byte = static_cast<uint8_t>(byte << 1 | bits[i + b]);
    out.push_back(byte);
  }
  return out;
}

// `count` coded frames of a tone at half scale, 48 kHz stereo; empty when the encoder is missing.
// AAC comes in ADTS frames, or as LATM in LOAS frames for AV_CODEC_ID_AAC_LATM.
inline std::vector<std::vector<uint8_t>> encodeTone(AVCodecID id, int count, int* samplesPerFrame) {
  std::vector<std::vector<uint8_t>> out;
  const bool latm = id == AV_CODEC_ID_AAC_LATM;
  if (latm) id = AV_CODEC_ID_AAC;
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&c->ch_layout, &stereo);
  c->sample_rate = 48000;
  c->sample_fmt = codec->sample_fmts[0];
  c->bit_rate = 192000;
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  if (avcodec_open2(c, codec, nullptr) == 0) {
    *samplesPerFrame = c->frame_size;
    f->nb_samples = c->frame_size;
    f->format = c->sample_fmt;
    f->sample_rate = 48000;
    av_channel_layout_copy(&f->ch_layout, &stereo);
    av_frame_get_buffer(f, 0);
    int64_t t = 0;
    auto take = [&] {
      while (avcodec_receive_packet(c, p) == 0) {
        // The frame's bytes after the ADTS header an AAC frame carries (built in place: an append to a
        // vector that may be empty trips a false overflow warning of the optimiser).
        if (latm) {
          out.push_back(loasFrame(p->data, static_cast<size_t>(p->size)));
          av_packet_unref(p);
          continue;
        }
        const std::vector<uint8_t> header =
            id == AV_CODEC_ID_AAC ? adtsHeader(static_cast<size_t>(p->size)) : std::vector<uint8_t>{};
        std::vector<uint8_t> frame(header.size() + static_cast<size_t>(p->size));
        std::copy(header.begin(), header.end(), frame.begin());
        std::copy(p->data, p->data + p->size, frame.begin() + static_cast<std::ptrdiff_t>(header.size()));
        out.push_back(std::move(frame));
        av_packet_unref(p);
      }
    };
    while (static_cast<int>(out.size()) < count) {
      av_frame_make_writable(f);
      for (int i = 0; i < f->nb_samples; ++i, ++t) {
        double v = 0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(t) / 48000.0);
        for (int ch = 0; ch < 2; ++ch) {
          if (c->sample_fmt == AV_SAMPLE_FMT_S16)
            reinterpret_cast<int16_t*>(f->data[0])[i * 2 + ch] = static_cast<int16_t>(v * 32767);
          else if (c->sample_fmt == AV_SAMPLE_FMT_FLTP)
            reinterpret_cast<float*>(f->data[ch])[i] = static_cast<float>(v);
          else if (c->sample_fmt == AV_SAMPLE_FMT_S16P)
            reinterpret_cast<int16_t*>(f->data[ch])[i] = static_cast<int16_t>(v * 32767);
        }
      }
      f->pts = t;
      if (avcodec_send_frame(c, f) < 0) break;
      take();
    }
    out.resize(std::min<size_t>(out.size(), static_cast<size_t>(count)));
  }
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return out;
}
