#pragma once
// Transport packets and PES packets written by hand for the video tests.
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void putTimestamp(Bytes& b, int prefix, int64_t t) {
  b.push_back(static_cast<uint8_t>(prefix << 4 | ((t >> 29) & 0x0E) | 1));
  b.push_back(static_cast<uint8_t>(t >> 22));
  b.push_back(static_cast<uint8_t>(((t >> 14) & 0xFE) | 1));
  b.push_back(static_cast<uint8_t>(t >> 7));
  b.push_back(static_cast<uint8_t>(((t << 1) & 0xFE) | 1));
}

// A PES packet; pts/dts below 0 are left out; `bounded` writes the length (else 0, as video may).
inline Bytes pesPacket(int streamId, const Bytes& payload, int64_t pts, int64_t dts = -1, bool bounded = true) {
  Bytes b{0, 0, 1, static_cast<uint8_t>(streamId), 0, 0, 0x80, 0, 0};
  if (pts >= 0) {
    b[7] = dts >= 0 ? 0xC0 : 0x80;
    putTimestamp(b, dts >= 0 ? 3 : 2, pts);
    if (dts >= 0) putTimestamp(b, 1, dts);
  }
  b[8] = static_cast<uint8_t>(b.size() - 9);
  b.insert(b.end(), payload.begin(), payload.end());
  if (bounded && b.size() - 6 <= 0xFFFF)
    b[4] = static_cast<uint8_t>((b.size() - 6) >> 8), b[5] = static_cast<uint8_t>(b.size() - 6);
  return b;
}

// The PES cut into packets of the PID; the counter runs on in `cc`. The last packet is padded with
// an adaptation field of stuffing.
inline std::vector<Bytes> packetize(int pid, const Bytes& pes, int& cc) {
  std::vector<Bytes> out;
  for (size_t at = 0; at < pes.size();) {
    Bytes p(188, 0xFF);
    p[0] = 0x47;
    p[1] = static_cast<uint8_t>((at == 0 ? 0x40 : 0) | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid);
    size_t n = pes.size() - at;
    if (n >= 184) {
      p[3] = static_cast<uint8_t>(0x10 | cc);
      std::copy(pes.begin() + static_cast<std::ptrdiff_t>(at), pes.begin() + static_cast<std::ptrdiff_t>(at + 184),
                p.begin() + 4);
      at += 184;
    } else {
      p[3] = static_cast<uint8_t>(0x30 | cc);
      size_t stuffing = 184 - n - 1;  // adaptation field length byte and its contents
      p[4] = static_cast<uint8_t>(stuffing);
      if (stuffing > 0) p[5] = 0;
      std::copy(pes.begin() + static_cast<std::ptrdiff_t>(at), pes.end(),
                p.begin() + 5 + static_cast<std::ptrdiff_t>(stuffing));
      at = pes.size();
    }
    cc = (cc + 1) & 15;
    out.push_back(std::move(p));
  }
  return out;
}

// An adaptation-field-only packet carrying a PCR (90 kHz base, extension 0).
inline Bytes pcrPacket(int pid, int64_t pcr90k, bool discontinuity, int cc) {
  Bytes p(188, 0xFF);
  p[0] = 0x47;
  p[1] = static_cast<uint8_t>(pid >> 8);
  p[2] = static_cast<uint8_t>(pid);
  p[3] = static_cast<uint8_t>(0x20 | cc);
  p[4] = 183;
  p[5] = static_cast<uint8_t>(0x10 | (discontinuity ? 0x80 : 0));
  p[6] = static_cast<uint8_t>(pcr90k >> 25);
  p[7] = static_cast<uint8_t>(pcr90k >> 17);
  p[8] = static_cast<uint8_t>(pcr90k >> 9);
  p[9] = static_cast<uint8_t>(pcr90k >> 1);
  p[10] = static_cast<uint8_t>(((pcr90k & 1) << 7) | 0x7E);
  p[11] = 0;
  return p;
}
