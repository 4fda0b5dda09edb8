/*
 * Detects the audio coding of a PES payload from its frame headers and decodes it with libavcodec.
 * feed hands each payload to lavParse, which cuts out whole coded frames and passes each to
 * decodePacket. decodePacket sends the frame to the codec, and deliver drains every finished frame
 * through a resampler to 16-bit stereo at 48 kHz for the sink. Impl holds the libav objects and
 * the reused output buffer of one decoder.
 */
#include "devices/decoder/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <vector>

#include "devices/decoder/lav_feed.h"
#include "devices/decoder/pes_assembler.h"
#include "runtime/pool_allocator.h"

namespace {

constexpr int kOutRate = 48000;

// Unknown maps to no decoder, so create fails for it.
AVCodecID idOf(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::Mpeg:
      return AV_CODEC_ID_MP2;  // the layer II decoder; layer III has its own
    case AudioCodec::Ac3:
      return AV_CODEC_ID_AC3;
    case AudioCodec::Eac3:
      return AV_CODEC_ID_EAC3;
    case AudioCodec::Aac:
      return AV_CODEC_ID_AAC;
    case AudioCodec::Latm:
      return AV_CODEC_ID_AAC_LATM;
    default:
      return AV_CODEC_ID_NONE;
  }
}

}  // namespace

AudioCodec audio_codecOf(const uint8_t* p, size_t n) {
  // At each offset the tests run in order AC-3, LOAS, then ADTS or MPEG audio, so the earliest
  // matching offset wins; i + 6 <= n keeps each header byte read, up to p[i + 5], inside the
  // payload.
  for (size_t i = 0; i + 6 <= n; ++i) {
    if (p[i] == 0x0B && p[i + 1] == 0x77) {
      // A bsid of 11 to 16 is E-AC-3; a larger one matches nothing here and the scan moves on.
      int bsid = p[i + 5] >> 3;  // 8 or less AC-3, 11 to 16 E-AC-3
      if (bsid <= 10) return AudioCodec::Ac3;
      if (bsid <= 16) return AudioCodec::Eac3;
    }
    // A LOAS frame: an 11-bit sync word, then the frame's length; a second frame where the length
    // says (or the end of the payload) tells it from chance bytes.
    if (p[i] == 0x56 && (p[i + 1] & 0xE0) == 0xE0) {
      // The 13-bit length follows the sync: p[i+1] = 0xE1 and p[i+2] = 0x00 give 256, so the next
      // frame is looked for at i + 259.
      size_t next = i + 3 + ((static_cast<size_t>(p[i + 1]) & 0x1F) << 8 | p[i + 2]);
      if (next == n || (next + 1 < n && p[next] == 0x56 && (p[next + 1] & 0xE0) == 0xE0)) return AudioCodec::Latm;
    }
    if (p[i] == 0xFF && (p[i + 1] & 0xF0) == 0xF0) {
      // A layer field of 0 means ADTS; otherwise it is MPEG audio when the bitrate index is not 15
      // and the sample-rate index not 3.
      int layer = (p[i + 1] >> 1) & 3;
      if (layer == 0 && (p[i + 2] >> 2 & 0x0F) < 13) return AudioCodec::Aac;  // ADTS, a valid rate index
      int bitrate = p[i + 2] >> 4, rate = (p[i + 2] >> 2) & 3;
      if (layer != 0 && bitrate != 15 && rate != 3) return AudioCodec::Mpeg;
    }
  }
  return AudioCodec::Unknown;
}

const char* audio_codecName(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::Mpeg:
      return "mp2";
    case AudioCodec::Ac3:
      return "ac3";
    case AudioCodec::Eac3:
      return "eac3";
    case AudioCodec::Aac:
      return "aac";
    case AudioCodec::Latm:
      return "aac_latm";
    default:
      return "none";
  }
}

// create deletes a half-built Impl when setup fails, so the destructor must cope with any member
// still null; the parser is checked before it is closed.
struct AudioDecoder::Impl {
  AVCodecContext* context = nullptr;
  AVCodecParserContext* parser = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwrContext* resampler = nullptr;
  // The input the resampler was set up for.
  int inRate = 0, inFormat = -1;
  AVChannelLayout inLayout{};
  // Interleaved stereo output, two samples per frame, reused for every decoded frame; a block
  // points into it, so it is valid only until the next frame is converted.
  std::vector<int16_t, PoolAllocator<int16_t, POOL_IFRAME>> out;

  ~Impl() {
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (parser) av_parser_close(parser);
    avcodec_free_context(&context);
  }

  // A resampler for the frame's format, rate and channels (made again when they change).
  bool resamplerFor(AVFrame* f) {
    // Reused only while the rate, sample format and channel layout all match the frame; a switch
    // from 5.1 to stereo, say, builds a new resampler.
    if (resampler && f->sample_rate == inRate && f->format == inFormat &&
        av_channel_layout_compare(&f->ch_layout, &inLayout) == 0)
      return true;
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // On failure the resampler is freed and resamplerFor returns false, so deliver skips that
    // frame without output.
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &f->ch_layout,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
      swr_free(&resampler);
      return false;
    }
    inRate = f->sample_rate;
    inFormat = f->format;
    av_channel_layout_copy(&inLayout, &f->ch_layout);
    return true;
  }
};

AudioDecoder* AudioDecoder::create(AudioCodec codec, AudioBlockSink sink, void* context) {
  // Damaged frames are counted, not told one by one on the console.
  av_log_set_level(AV_LOG_FATAL);
  const AVCodec* found = avcodec_find_decoder(idOf(codec));
  if (!found) {
    std::printf("\n\t[AUDIO API ERROR] no decoder for %s audio\n", audio_codecName(codec));
    return nullptr;
  }
  auto* impl = new (std::nothrow) Impl;
  if (!impl) return nullptr;
  impl->context = avcodec_alloc_context3(found);
  impl->parser = av_parser_init(found->id);
  impl->packet = av_packet_alloc();
  impl->frame = av_frame_alloc();
  // A packet time base of 1/90000 keeps packet and frame stamps in the PES 90 kHz units, so
  // deliver can use f->pts as it is.
  if (impl->context) impl->context->pkt_timebase = AVRational{1, 90000};
  if (!impl->context || !impl->parser || !impl->packet || !impl->frame ||
      avcodec_open2(impl->context, found, nullptr) < 0) {
    std::printf("\n\t[AUDIO API ERROR] the %s audio decoder cannot start\n", audio_codecName(codec));
    delete impl;
    return nullptr;
  }
  auto* decoder = new (std::nothrow) AudioDecoder(impl, sink, context);
  // If the wrapper cannot be made, the Impl is freed here and null is returned.
  if (!decoder) delete impl;
  return decoder;
}

AudioDecoder::~AudioDecoder() { delete impl_; }

void AudioDecoder::feed(const uint8_t* data, size_t size, int64_t pts) {
  // The parser cuts the payload into whole coded frames, carrying a cut frame over to the next feed.
  lavParse(impl_->parser, impl_->context, data, size, pts == kNoTimestamp ? AV_NOPTS_VALUE : pts, size_t{1} << 20,
           [this](const uint8_t* frame, int frameSize, int64_t stamp) { decodePacket(frame, frameSize, stamp); });
}

void AudioDecoder::decodePacket(const uint8_t* data, int size, int64_t pts) {
  // Each packet the codec refuses counts as one error.
  if (!lavSend(impl_->context, impl_->packet, data, size, pts)) {
    ++errors_;
    return;
  }
  deliver();
}

void AudioDecoder::deliver() {
  AVFrame* f = impl_->frame;
  // Drains every frame the codec has ready; each is unreferenced after use so that f can take the
  // next one.
  while (avcodec_receive_frame(impl_->context, f) == 0) {
    ++decoded_;
    if (f->sample_rate > 0 && f->nb_samples > 0 && impl_->resamplerFor(f)) {
      // capacity bounds the output frames, including any the resampler holds back; out needs two
      // samples per output frame.
      int capacity = swr_get_out_samples(impl_->resampler, f->nb_samples);
      if (capacity > 0) {
        impl_->out.resize(static_cast<size_t>(capacity) * 2);
        auto* out = reinterpret_cast<uint8_t*>(impl_->out.data());
        int frames =
            swr_convert(impl_->resampler, &out, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        // A frame without a stamp continues from the last one: pts 90000 and 1152 input samples at
        // 48 kHz set nextPts_ to 92160. Before any stamp nextPts_ is -1, and blocks carry -1.
        int64_t pts = f->pts != AV_NOPTS_VALUE ? f->pts : nextPts_;
        // A conversion that yields no frames delivers nothing and leaves nextPts_ unchanged.
        if (frames > 0) {
          if (pts >= 0) nextPts_ = pts + static_cast<int64_t>(f->nb_samples) * 90000 / f->sample_rate;
          sink_(AudioBlock{impl_->out.data(), frames, pts}, context_);
        }
      }
    }
    av_frame_unref(f);
  }
}
