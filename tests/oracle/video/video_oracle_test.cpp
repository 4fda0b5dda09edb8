// MPEG-2 video of real broadcast captures, taken from the transport stream as the live decoder takes
// it (packets of the PID, PES assembly, time stamps), decodes to the pictures ffmpeg decodes from the
// same stream: frames are matched by presentation time and compared by PSNR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devices/decoder/mpeg_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "support/process_environment.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 40;  // at most: over a second of each service, GOPs with P and B pictures

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> planes;  // Y, then Cb, then Cr, cropped
};

std::string readText(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

struct Ours {
  MpegDecoder* decoder = nullptr;
  std::map<int64_t, Picture> byPts;
};

void keepFrame(const MpegFrame& f, void* context) {
  auto* ours = static_cast<Ours*>(context);
  if (f.tag == kNoTag) return;
  Picture p{f.width, f.height, {}};
  int cw = (f.width + 1) / 2, ch = (f.height + 1) / 2;
  for (int r = 0; r < f.height; ++r)
    p.planes.insert(p.planes.end(), f.y + r * f.yStride, f.y + r * f.yStride + f.width);
  for (const uint8_t* c : {f.cb, f.cr})
    for (int r = 0; r < ch; ++r) p.planes.insert(p.planes.end(), c + r * f.cStride, c + r * f.cStride + cw);
  ours->byPts[f.tag] = std::move(p);
}

void feedPes(const PesPacket& pes, void* context) {
  auto* ours = static_cast<Ours*>(context);
  ours->decoder->tagNextPicture(pes.pts);
  ours->decoder->feed(pes.payload, pes.size);
}

std::map<int64_t, Picture> decodeOurs(const fs::path& file, int pid) {
  Ours ours;
  ours.decoder = MpegDecoder::create(keepFrame, &ours);
  PesAssembler assembler(feedPes, &ours);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (size_t at = 0; at + 188 <= data.size(); at += 188) {
    const uint8_t* p = data.data() + at;
    if (p[0] == 0x47 && (((p[1] & 0x1F) << 8) | p[2]) == pid) assembler.push(p);
  }
  assembler.flush();
  ours.decoder->finish();
  delete ours.decoder;
  return std::move(ours.byPts);
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

TEST(VideoOracle, CapturedMpeg2ServicesDecodeAsFfmpegDecodesThem) {
  struct Case {
    const char* file;
    int pid;
  };
  const Case cases[] = {{"rai-dtt-italy.ts", 0x200},
                        {"rai-dtt-italy.ts", 0x201},
                        {"rai-dtt-italy.ts", 0x202},
                        {"rai-dtt-italy.ts", 0x208}};
  fs::path dir = ORB_CAPTURES_DIR;
  if (!fs::exists(dir / cases[0].file)) GTEST_SKIP() << "real captures not found in " << dir;
  fs::path work = fs::temp_directory_path() / ("video_oracle_" + std::to_string(getpid()));
  fs::create_directories(work);
  for (const Case& c : cases) {
    char pid[16];
    std::snprintf(pid, sizeof pid, "0x%x", c.pid);
    SCOPED_TRACE(std::string(c.file) + " PID " + pid);
    fs::path file = dir / c.file, yuv = work / "ref.yuv";
    std::string map = std::string("0:i:") + pid;
    // ffmpeg's frames in output order with their time stamps, and the pictures themselves.
    std::istringstream times(readText("ffprobe -v quiet -select_streams i:" + std::string(pid) +
                                      " -show_entries frame=pts,width,height -of csv=p=0 '" + file.string() + "'"));
    ASSERT_EQ(std::system(("ffmpeg -v fatal -y -idct simple -i '" + file.string() + "' -map " + map +
                           " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p '" + yuv.string() + "'")
                              .c_str()),
              0);
    std::ifstream ref(yuv, std::ios::binary);
    std::map<int64_t, Picture> ours = decodeOurs(file, c.pid);
    int compared = 0, total = 0;
    double worst = 99;
    std::string line;
    while (compared < kFrames && std::getline(times, line)) {
      int width = 0, height = 0;
      long long pts = 0;
      if (std::sscanf(line.c_str(), "%lld,%d,%d", &pts, &width, &height) != 3) continue;
      std::vector<uint8_t> theirs(static_cast<size_t>(width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2)));
      if (!ref.read(reinterpret_cast<char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()))) break;
      ++total;
      auto mine = ours.find(pts & 0x1FFFFFFFFLL);
      if (mine == ours.end()) continue;  // ffmpeg also shows the leading B pictures of an open GOP
      ASSERT_EQ(mine->second.width, width);
      ASSERT_EQ(mine->second.height, height);
      double db = psnr(mine->second.planes, theirs);
      worst = std::min(worst, db);
      EXPECT_GE(db, 40.0) << "picture at " << pts;
      ++compared;
    }
    std::printf("%s %s: %d of ffmpeg's %d pictures compared, lowest PSNR %.1f dB\n", c.file, pid, compared, total,
                worst);
    // Only the pictures before the first I picture (no reference to predict from) may be missing.
    EXPECT_GE(compared, total - 2);
    EXPECT_GE(total, 20);
  }
  fs::remove_all(work);
}

}  // namespace
