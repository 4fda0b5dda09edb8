#include "tone.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "elementary.h"
#include "test_card.h"

namespace fs = std::filesystem;

namespace streamgen {

namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kPresentationDelayMs = 700;

bool isMpegAudio(EsKind k) { return k == EsKind::mpeg1audio || k == EsKind::mpeg2audio; }

// How ffmpeg makes the tone of each audio kind and how the PES packets carry it. MPEG audio is stereo
// layer II at 64 kbit/s; the other codings a mono 32 kbit/s tone, as a service's extra tracks are.
struct ToneCoding {
  const char* encoder;
  const char* format;  // ffmpeg's output format, also the cached file's extension
  unsigned kbps, channels;
  unsigned streamId;  // PES stream id: private stream 1 for AC-3 and E-AC-3, an audio stream otherwise
};

ToneCoding codingOf(EsKind k) {
  switch (k) {
    case EsKind::ac3:
      return {"ac3", "ac3", 32, 1, 0xBD};
    case EsKind::eac3:
      return {"eac3", "eac3", 32, 1, 0xBD};
    case EsKind::aac:
      return {"aac", "adts", 32, 1, 0xC0};
    case EsKind::latm:
      return {"aac", "latm", 32, 1, 0xC0};
    default:
      return {"mp2", "mp2", 64, 2, 0xC0};
  }
}

// The tones of a kind together take at most a share of the multiplex, so the tables keep their room:
// a tenth for the MPEG tracks, a twentieth for the others.
bool toneFits(const Transport& t, bool mpeg) {
  unsigned kbps = 0;
  for (const Service& s : t.services)
    if (!s.pmtMissing)
      for (const ElementaryStream& e : s.streams)
        if (isAudio(e.kind) && isMpegAudio(e.kind) == mpeg) kbps += codingOf(e.kind).kbps;
  return kbps * (mpeg ? 10 : 20) <= t.bitrateKbps;
}

// Encodes the tone (or finds it encoded); empty on failure.
Bytes tone(unsigned hz, unsigned durationMs, const ToneCoding& c) {
  char id[64];
  std::snprintf(id, sizeof id, "tone_%u_%u_%u", hz, durationMs, c.kbps);
  fs::path folder = testCardFolder(), es = folder / (std::string(id) + "." + c.format),
           partial = folder / (std::string(id) + ".part." + c.format);
  std::ifstream cached(es, std::ios::binary);
  if (cached) return Bytes(std::istreambuf_iterator<char>(cached), {});
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string command = "ffmpeg -v fatal -nostdin -y -f lavfi -i sine=frequency=" + std::to_string(hz) +
                        ":sample_rate=48000:duration=" + std::to_string(durationMs / 1000.0) + " -ac " +
                        std::to_string(c.channels) + " -c:a " + c.encoder + " -b:a " + std::to_string(c.kbps) +
                        "k -f " + c.format + " '" + partial.string() + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "streamgen: ffmpeg could not make a %u Hz %s tone; silent frames instead\n", hz, c.format);
    return {};
  }
  fs::rename(partial, es, ignored);
  std::ifstream made(es, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(made), {});
}

// Size and samples of the frame whose header starts at p (left bytes on); size 0 when the header is
// not one of the kind's.
struct FrameHead {
  size_t size = 0;
  unsigned samples = 0;
};

FrameHead mpegHead(const uint8_t* p, size_t left) {
  static constexpr unsigned kLayer2Kbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  static constexpr unsigned kRates[4] = {44100, 48000, 32000, 0};
  if (left < 4 || p[0] != 0xFF || (p[1] & 0xFE) != 0xFC) return {};  // MPEG-1 layer II
  unsigned kbps = kLayer2Kbps[p[2] >> 4], rate = kRates[(p[2] >> 2) & 3];
  if (kbps == 0 || rate == 0) return {};
  return {144 * kbps * 1000 / rate + ((p[2] >> 1) & 1), 1152};
}

// AC-3 (bit stream id up to 10) at 48 kHz, or E-AC-3, whose header gives its size in 16-bit words.
FrameHead ac3Head(const uint8_t* p, size_t left) {
  static constexpr unsigned kAc3Kbps[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                            192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (left < 6 || p[0] != 0x0B || p[1] != 0x77) return {};
  if ((p[5] >> 3) > 10) {
    static constexpr unsigned kBlocks[4] = {1, 2, 3, 6};
    unsigned blocks = (p[4] >> 6) == 3 ? 6 : kBlocks[(p[4] >> 4) & 3];
    return {2 * ((static_cast<size_t>(p[2] & 7) << 8 | p[3]) + 1), 256 * blocks};
  }
  unsigned code = p[4] & 0x3F;
  if ((p[4] >> 6) != 0 || code >= 38) return {};
  return {4 * static_cast<size_t>(kAc3Kbps[code >> 1]), 1536};
}

FrameHead adtsHead(const uint8_t* p, size_t left) {
  if (left < 7 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0) return {};
  size_t size = static_cast<size_t>(p[3] & 3) << 11 | static_cast<size_t>(p[4]) << 3 | p[5] >> 5;
  return {size < 7 ? 0 : size, 1024 * ((p[6] & 3) + 1u)};
}

FrameHead loasHead(const uint8_t* p, size_t left) {
  if (left < 3 || p[0] != 0x56 || (p[1] & 0xE0) != 0xE0) return {};
  return {3 + (static_cast<size_t>(p[1] & 0x1F) << 8 | p[2]), 1024};
}

FrameHead headOf(EsKind kind, const uint8_t* p, size_t left) {
  switch (kind) {
    case EsKind::ac3:
    case EsKind::eac3:
      return ac3Head(p, left);
    case EsKind::aac:
      return adtsHead(p, left);
    case EsKind::latm:
      return loasHead(p, left);
    default:
      return mpegHead(p, left);
  }
}

}  // namespace

std::vector<AudioFrame> splitAudioFrames(EsKind kind, const Bytes& es) {
  std::vector<AudioFrame> out;
  for (size_t at = 0; at < es.size();) {
    FrameHead h = headOf(kind, es.data() + at, es.size() - at);
    if (h.size == 0 || at + h.size > es.size()) break;
    out.push_back(
        {Bytes(es.begin() + static_cast<std::ptrdiff_t>(at), es.begin() + static_cast<std::ptrdiff_t>(at + h.size)),
         h.samples});
    at += h.size;
  }
  return out;
}

std::vector<PesUnit> toneUnits(const Service& s, const ElementaryStream& e, const Transport& t) {
  std::vector<PesUnit> units;
  if (!isAudio(e.kind) || !testCardsOn() || !toneFits(t, isMpegAudio(e.kind))) return units;
  const ToneCoding coding = codingOf(e.kind);
  unsigned hz = 330 + (e.pid % 8) * 110;  // each track its own pitch
  std::vector<AudioFrame> frames = splitAudioFrames(e.kind, tone(hz, t.durationMs, coding));
  unsigned offset = e.pid * 29 % 12;
  uint64_t samples = 0;
  for (const AudioFrame& f : frames) {
    unsigned ms = static_cast<unsigned>(samples * 1000 * 7 / 8 / kRate) + offset;
    uint64_t pts = static_cast<uint64_t>(1000 + kPresentationDelayMs) * 90 + samples * 90000 / kRate;
    units.push_back({e.pid, ms, pesPacket(coding.streamId, f.bytes, pts), s.scramble});
    samples += f.samples;
  }
  return units;
}

}  // namespace streamgen
