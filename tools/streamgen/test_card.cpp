/*
 * Encodes a moving test card per video stream with ffmpeg, caches it in the folder set by
 * setTestCardFolder, cuts it into pictures, and turns each picture into a timed PES unit. Nothing
 * is encoded until a folder is set, so setTestCardFolder must be called before testCardUnits.
 * testCardKbps picks one rate for every card of a transport, and the cache key includes that rate
 * and the duration, so a change to either makes a new file.
 */
#include "test_card.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "elementary.h"

namespace fs = std::filesystem;

namespace streamgen {

namespace {

// Empty means cards are off; testCardUnits then returns nothing.
std::string g_folder;

constexpr unsigned kFrameMs = 40;
constexpr unsigned kCardKbps = 200;  // about what a card takes: its pattern at half resolution, fixed quantiser
constexpr unsigned kPresentationDelayMs = 700;  // as the still pictures: sent 0.7 s before they show
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

Bytes readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Encodes the card (or finds it encoded); empty on failure. SD cards are MPEG-2 at 352 x 288 shown as
// 4:3 pictures, HD cards H.264 at 1280 x 720 (16:9, square samples) with an access unit delimiter
// before each picture.
Bytes card(const std::string& name, unsigned durationMs, unsigned kbps, bool hd) {
  // Every input that changes the encoded output is in the key; its hash names the cached stream,
  // text and filter files, so differing inputs never share a file.
  std::string key =
      name + "|" + std::to_string(durationMs) + "|" + std::to_string(kbps) + (hd ? "|hd420" : "|4:3") + "|5";
  char id[32];
  std::snprintf(id, sizeof id, "%016zx", std::hash<std::string>{}(key));
  fs::path folder = g_folder, es = folder / (std::string(id) + (hd ? ".h264" : ".m2v")),
           text = folder / (std::string(id) + ".txt"), script = folder / (std::string(id) + ".filter");
  // Any file already at `es` is taken as finished and reused without being checked.
  if (fs::exists(es)) return readAll(es);
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // The name reaches drawtext through textfile, so its characters are not parsed as filter syntax.
  std::ofstream(text, std::ios::binary) << name;
  // One picture per 40 ms, e.g. 10000 ms gives 250 frames.
  std::string frames = std::to_string(durationMs / kFrameMs);
  const int scale = hd ? 2 : 1;  // the texts keep their place on the larger picture
  auto px = [&](int v) { return std::to_string(v * scale); };
  std::string filter =
      "drawtext=fontfile=" + std::string(kFont) + ":textfile=" + text.string() + ":fontsize=" + px(24) +
      ":fontcolor=white:box=1:boxcolor=black@0.7:boxborderw=" + px(6) + ":x=(w-tw)/2:y=" + px(60) +
      ",drawtext=fontfile=" + std::string(kFont) + ":text='%{pts\\:hms}':fontsize=" + px(26) +
      ":fontcolor=yellow:box=1:boxcolor=black@0.7:boxborderw=" + px(5) + ":x=(w-tw)/2:y=" + px(hd ? 230 : 200);
  std::ofstream(script, std::ios::binary) << filter;
  fs::path partial = folder / (std::string(id) + (hd ? ".part.h264" : ".part.m2v"));
  // Peak rate and buffer are 5/4 of the target, e.g. 200 gives 250k.
  std::string coding = hd ? " -c:v libx264 -preset veryfast -threads 1 -g 25 -bf 0 -b:v " + std::to_string(kbps) +
                                "k -maxrate " + std::to_string(kbps * 5 / 4) + "k -bufsize " +
                                std::to_string(kbps * 5 / 4) + "k -pix_fmt yuv420p -x264-params aud=1 -f h264 "
                          : " -c:v mpeg2video -threads 1 -g 25 -bf 0 -q:v 16 -aspect 4:3 -f mpeg2video ";
  std::string command =
      "ffmpeg -v fatal -nostdin -y -f lavfi -i testsrc=s=" + std::string(hd ? "1280x720" : "352x288") +
      ":r=25 -frames:v " + frames + " -filter_script:v " + shellQuoted(script.string()) + coding +
      shellQuoted(partial.string());
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "streamgen: ffmpeg could not make the test card of %s; grey pictures instead\n", name.c_str());
    return {};
  }
  fs::rename(partial, es, ignored);
  return readAll(es);
}

}  // namespace

void setTestCardFolder(const std::string& folder) { g_folder = folder; }
bool testCardsOn() { return !g_folder.empty(); }
const std::string& testCardFolder() { return g_folder; }

unsigned testCardKbps(const Transport& t) {
  unsigned cards = 0;
  for (const Service& s : t.services)
    if (!s.pmtMissing)
      for (const ElementaryStream& e : s.streams) cards += e.kind == EsKind::mpeg2video || e.kind == EsKind::h264;
  // 40 % of the multiplex is shared among the cards, e.g. 15000 kbit/s over 10 cards gives 600, so
  // 200; 3000 kbit/s gives 120, so 0.
  unsigned kbps = cards ? t.bitrateKbps * 40 / 100 / cards : 0;
  return kbps < kCardKbps ? 0 : kCardKbps;
}

std::vector<Bytes> splitPictures(const Bytes& es) {
  std::vector<Bytes> out;
  Bytes current;
  bool hasPicture = false;
  for (size_t i = 0; i < es.size(); ++i) {
    bool start = i + 3 < es.size() && es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1;
    if (start) {
      uint8_t code = es[i + 3];
      // A picture, sequence header or GOP header closes the piece only once it holds a picture, so
      // headers travel with the picture that follows them.
      if ((code == 0x00 || code == 0xB3 || code == 0xB8) && hasPicture) {
        out.push_back(std::move(current));
        current.clear();
        hasPicture = false;
      }
      if (code == 0x00) hasPicture = true;
    }
    current.push_back(es[i]);
  }
  // Trailing bytes with no picture are dropped.
  if (hasPicture) out.push_back(std::move(current));
  return out;
}

std::vector<Bytes> splitAccessUnits(const Bytes& es) {
  std::vector<Bytes> out;
  // Starting at the end means bytes before the first delimiter are never emitted, and a stream
  // without delimiters yields nothing.
  size_t begin = es.size();
  for (size_t i = 0; i + 3 < es.size(); ++i) {
    if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1 || (es[i + 3] & 0x1F) != 9) continue;
    // For 00 00 00 01 09 the cut falls on the first zero, keeping the four-byte start code whole.
    size_t at = i > 0 && es[i - 1] == 0 ? i - 1 : i;  // the four-byte start code's leading zero
    if (begin < at)
      out.emplace_back(es.begin() + static_cast<std::ptrdiff_t>(begin), es.begin() + static_cast<std::ptrdiff_t>(at));
    begin = at;
  }
  if (begin < es.size()) out.emplace_back(es.begin() + static_cast<std::ptrdiff_t>(begin), es.end());
  return out;
}

std::vector<PesUnit> testCardUnits(const Service& s, const ElementaryStream& e, const Transport& t, unsigned kbps) {
  std::vector<PesUnit> units;
  if (!testCardsOn() || kbps == 0) return units;
  bool hd = e.kind == EsKind::h264;
  Bytes es = card(s.name.utf8, t.durationMs, kbps, hd);
  std::vector<Bytes> pictures = hd ? splitAccessUnits(es) : splitPictures(es);
  size_t bytes = 0;
  for (const Bytes& p : pictures) bytes += p.size();
  // kbit/s times ms is bits: at 200 kbit/s over 10000 ms the card may take up to 3,000,000 bits.
  if (bytes * 8 > static_cast<size_t>(kbps) * t.durationMs * 3 / 2) return units;  // it would crowd the tables out
  // Sent a little faster than they show, so the last one is out before the loop ends; the pictures
  // of all services do not fall due together.
  unsigned offset = e.pid * 37 % (kFrameMs / 2);
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Sends every 35 ms: picture 10 of PID 256 goes at 362 ms.
    unsigned ms = static_cast<unsigned>(i) * kFrameMs * 7 / 8 + offset;
    // PTS in 90 kHz ticks: picture 0 shows at 1700 ms (153000), each later one 40 ms after.
    uint64_t pts = static_cast<uint64_t>(1000 + kPresentationDelayMs + i * kFrameMs) * 90;
    units.push_back({e.pid, ms, pesPacket(0xE0, pictures[i], pts), s.scramble});
  }
  return units;
}

}  // namespace streamgen
