#pragma once
// Feeding libavcodec: a PES payload is cut by the codec's parser into whole coded units (a unit cut at
// the end of the payload waits for the next feed), and each unit goes to the decoder with the time
// stamp the parser gives it. Shared by the sound and the picture decoders that use the library.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Sends one coded unit; false when the decoder refused it (the caller counts an error).
inline bool lavSend(AVCodecContext* context, AVPacket* packet, const uint8_t* data, int size, int64_t pts) {
  if (av_new_packet(packet, size) < 0) return false;
  std::copy(data, data + size, packet->data);
  packet->pts = pts;
  int sent = avcodec_send_packet(context, packet);
  av_packet_unref(packet);
  return sent >= 0;
}

// Parses `size` bytes stamped `pts` (AV_NOPTS_VALUE for none; it belongs to the first unit that starts
// in them), at most `chunk` bytes per parser call, and hands every whole unit to `unit(data, size,
// pts)`.
template <class Unit>
void lavParse(AVCodecParserContext* parser, AVCodecContext* context, const uint8_t* data, size_t size, int64_t pts,
              size_t chunk, Unit&& unit) {
  while (size > 0) {
    uint8_t* out = nullptr;
    int outSize = 0;
    int used = av_parser_parse2(parser, context, &out, &outSize, data, static_cast<int>(std::min(size, chunk)), pts,
                                AV_NOPTS_VALUE, 0);
    if (used < 0) break;
    data += used;
    size -= static_cast<size_t>(used);
    pts = AV_NOPTS_VALUE;
    if (outSize > 0) unit(out, outSize, parser->pts);
    if (used == 0 && outSize == 0) break;
  }
}
