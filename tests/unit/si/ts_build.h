#pragma once
// Builds sections, packets and stream files for the demultiplexer and SI tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/demux/section_crc.h"

using Bytes = std::vector<uint8_t>;

// A long-form section with a correct CRC (or a broken one).
inline Bytes makeSection(uint8_t table, uint16_t extension, uint8_t version, uint8_t number, uint8_t last,
                         const Bytes& body = {}, bool goodCrc = true) {
  size_t length = 5 + body.size() + 4;
  Bytes s = {table,
             static_cast<uint8_t>(0xB0 | (length >> 8)),
             static_cast<uint8_t>(length),
             static_cast<uint8_t>(extension >> 8),
             static_cast<uint8_t>(extension),
             static_cast<uint8_t>(0xC1 | (version << 1)),
             number,
             last};
  s.insert(s.end(), body.begin(), body.end());
  uint32_t crc = section_crc32(s.data(), s.size()) ^ (goodCrc ? 0 : 1);
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
  return s;
}

struct Packetizer {
  uint16_t pid;
  int adaptation = 0;  // bytes of adaptation field on every packet (0: none)
  uint8_t cc = 0;

  Bytes header(bool start) {
    Bytes p = {0x47, static_cast<uint8_t>((start ? 0x40 : 0) | (pid >> 8)), static_cast<uint8_t>(pid),
               static_cast<uint8_t>((adaptation ? 0x30 : 0x10) | (cc++ & 15))};
    if (adaptation) {
      p.push_back(static_cast<uint8_t>(adaptation - 1));
      for (int i = 1; i < adaptation; ++i) p.push_back(i == 1 ? 0x00 : 0xFF);
    }
    return p;
  }

  // Sections back to back; packed: a section may start in the middle of a packet (pointer fields),
  // otherwise every section starts a packet of its own.
  std::vector<Bytes> packets(const std::vector<Bytes>& sections, bool packed) {
    std::vector<Bytes> out;
    if (!packed) {
      for (const Bytes& s : sections) append(out, {s});
      return out;
    }
    append(out, sections);
    return out;
  }

 private:
  void append(std::vector<Bytes>& out, const std::vector<Bytes>& sections) {
    Bytes stream;
    std::vector<size_t> starts;
    for (const Bytes& s : sections) starts.push_back(stream.size()), stream.insert(stream.end(), s.begin(), s.end());
    size_t at = 0, next = 0;
    while (at < stream.size()) {
      while (next < starts.size() && starts[next] < at) ++next;
      Bytes p = header(false);
      size_t room = 188 - p.size();
      bool start = next < starts.size() && starts[next] < at + room;
      if (start) {
        p[1] |= 0x40;
        p.push_back(static_cast<uint8_t>(starts[next] - at));
        --room;
      }
      size_t n = std::min(room, stream.size() - at);
      p.insert(p.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
      at += n;
      p.resize(188, 0xFF);
      out.push_back(p);
    }
  }
};

inline void writeFile(const std::string& path, const std::vector<Bytes>& packets) {
  FILE* f = std::fopen(path.c_str(), "wb");
  for (const Bytes& p : packets) std::fwrite(p.data(), 1, p.size(), f);
  std::fclose(f);
}
