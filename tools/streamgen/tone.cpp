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

constexpr unsigned kToneKbps = 64;
constexpr unsigned kFrameSamples = 1152;
constexpr unsigned kRate = 48000;
constexpr unsigned kPresentationDelayMs = 700;

unsigned mpegAudioTracks(const Transport& t) {
  unsigned n = 0;
  for (const Service& s : t.services)
    if (!s.pmtMissing)
      for (const ElementaryStream& e : s.streams) n += e.kind == EsKind::mpeg1audio || e.kind == EsKind::mpeg2audio;
  return n;
}

// Encodes the tone (or finds it encoded); empty on failure.
Bytes tone(unsigned hz, unsigned durationMs) {
  char id[48];
  std::snprintf(id, sizeof id, "tone_%u_%u_%u", hz, durationMs, kToneKbps);
  fs::path folder = testCardFolder(), es = folder / (std::string(id) + ".mp2"),
           partial = folder / (std::string(id) + ".part.mp2");
  std::ifstream cached(es, std::ios::binary);
  if (cached) return Bytes(std::istreambuf_iterator<char>(cached), {});
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string command = "ffmpeg -v fatal -nostdin -y -f lavfi -i sine=frequency=" + std::to_string(hz) +
                        ":sample_rate=48000:duration=" + std::to_string(durationMs / 1000.0) + " -ac 2 -c:a mp2 -b:a " +
                        std::to_string(kToneKbps) + "k -f mp2 '" + partial.string() + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "streamgen: ffmpeg could not make a %u Hz tone; silent frames instead\n", hz);
    return {};
  }
  fs::rename(partial, es, ignored);
  std::ifstream made(es, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(made), {});
}

}  // namespace

std::vector<Bytes> splitAudioFrames(const Bytes& es) {
  static constexpr unsigned kLayer2Kbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  static constexpr unsigned kRates[4] = {44100, 48000, 32000, 0};
  std::vector<Bytes> out;
  for (size_t at = 0; at + 4 <= es.size();) {
    bool layer2 = es[at] == 0xFF && (es[at + 1] & 0xFE) == 0xFC;  // MPEG-1 layer II
    unsigned kbps = kLayer2Kbps[es[at + 2] >> 4], rate = kRates[(es[at + 2] >> 2) & 3];
    if (!layer2 || kbps == 0 || rate == 0) break;
    size_t size = 144 * kbps * 1000 / rate + ((es[at + 2] >> 1) & 1);
    if (at + size > es.size()) break;
    out.emplace_back(es.begin() + static_cast<std::ptrdiff_t>(at), es.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return out;
}

std::vector<PesUnit> toneUnits(const Service& s, const ElementaryStream& e, const Transport& t) {
  std::vector<PesUnit> units;
  bool mpeg = e.kind == EsKind::mpeg1audio || e.kind == EsKind::mpeg2audio;
  // The tones together take at most a tenth of the multiplex, so the tables keep their room.
  if (!mpeg || !testCardsOn() || mpegAudioTracks(t) * kToneKbps * 10 > t.bitrateKbps) return units;
  unsigned hz = 330 + (e.pid % 8) * 110;  // each track its own pitch
  std::vector<Bytes> frames = splitAudioFrames(tone(hz, t.durationMs));
  unsigned frameUs = kFrameSamples * 1000000 / kRate;  // 24 ms
  unsigned offset = e.pid * 29 % 12;
  for (size_t i = 0; i < frames.size(); ++i) {
    unsigned ms = static_cast<unsigned>(i * frameUs * 7 / 8 / 1000) + offset;
    uint64_t pts = static_cast<uint64_t>(1000 + kPresentationDelayMs) * 90 + i * frameUs * 9 / 100;
    units.push_back({e.pid, ms, pesPacket(0xC0, frames[i], pts), s.scramble});
  }
  return units;
}

}  // namespace streamgen
