#pragma once
// Cuts a fuzz input into 188-byte transport packets of PID 0x100: the sync byte and PID forced, the
// start flag kept, a short last chunk padded with 0xFF, so the mutations reach the counters, the PES
// headers and the payloads. `take` gets each packet in turn.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class F>
void forEachFuzzPacket(const uint8_t* data, size_t size, F take) {
  uint8_t packet[188];
  for (size_t at = 0; at < size; at += 188) {
    size_t n = size - at < 188 ? size - at : 188;
    std::memset(packet, 0xFF, sizeof packet);
    std::memcpy(packet, data + at, n);
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>((packet[1] & 0x40) | 0x01);  // PID 0x100, the start flag kept
    packet[2] = 0x00;
    take(packet);
  }
}
