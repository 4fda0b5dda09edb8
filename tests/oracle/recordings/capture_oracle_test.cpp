// The capture of one service checked by ffprobe, a reader nobody here wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "devices/dvr/dvr_capture.h"

namespace {

// Runs the command through the shell with its standard error discarded and returns everything it
// printed to standard output; when popen fails, the result is an empty string.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

// Splits on newlines and drops empty lines, so a trailing newline adds no entry.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// The PIDs ffprobe lists for a program of a file (program id 0: every stream of the file).
std::set<int> pids(const std::string& file, int program) {
  // With a program number, ffprobe is asked for each program's id and its streams' ids; with 0, it
  // is asked for the id of every stream in the file.
  std::string select = program ? " -show_entries program=program_id:program_stream=id" : " -show_entries stream=id";
  std::set<int> out;
  // For program 0 every line counts. Otherwise, a program_id line switches counting on when it
  // matches and off when it does not, so only the streams listed under the wanted program are
  // collected.
  bool inProgram = program == 0;
  for (const std::string& line : lines(run("ffprobe -v error" + select + " -of flat " + file))) {
    if (line.find(".program_id=") != std::string::npos)
      inProgram = std::stoi(line.substr(line.find('=') + 1)) == program;
    // The flat format prints ids as quoted hex, for example `.id="0x1f5"`. Skipping the 7
    // characters of `.id="0x` leaves `1f5"`, and stoi in base 16 stops at the quote, giving 501.
    size_t at = line.find(".id=\"0x");
    if (inProgram && at != std::string::npos) out.insert(std::stoi(line.substr(at + 7), nullptr, 16));
  }
  return out;
}

TEST(CaptureOracle, OneServiceOfARealMultiplex) {
  if (std::system("ffprobe -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
  const std::string source = std::string(ORB_CAPTURES) + "/rai-dtt-italy.ts";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no captures";
  const int service = 3401;

  std::ifstream in(source, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  DvrCapture capture(service);
  std::vector<uint8_t> media;
  // Only whole packets are fed: a trailing part shorter than kTsPacket is never passed to the
  // capture.
  for (size_t at = 0; at + kTsPacket <= bytes.size(); at += kTsPacket) capture.feed(bytes.data() + at, media);
  // The closed entries come first and the still-open one is appended after them, so the entry for
  // the last key frame is checked as well.
  std::vector<DvrIndexEntry> index = capture.takeClosedEntries();
  index.push_back(capture.openEntry());

  const std::string out =
      std::filesystem::temp_directory_path() / ("orbiscope-capture-" + std::to_string(getpid()) + ".ts");
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(media.data()), static_cast<std::streamsize>(media.size()));
  // The output file is only meaningful to ffprobe as whole packets, and the packet count below
  // relies on that too.
  ASSERT_EQ(media.size() % kTsPacket, 0u);
  EXPECT_EQ(capture.packets() * kTsPacket, media.size());

  // Only the service's streams; the file starts with the PAT.
  std::set<int> expected = pids(source, service);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(pids(out, 0), expected);
  // The PID is the low 5 bits of byte 1 followed by byte 2; PID 0 carries the PAT.
  EXPECT_EQ((media[1] & 0x1F) << 8 | media[2], 0);

  // The PCR span the capture counted is the file's duration for ffprobe within a second.
  double duration = std::atof(run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + out).c_str());
  EXPECT_NEAR(duration, capture.seconds(), 1.0);

  // Index entries start exactly at ffprobe's key-frame packets.
  std::vector<uint32_t> keyPackets;
  for (const std::string& line :
       lines(run("ffprobe -v error -select_streams v -show_entries packet=pos,flags -of csv=p=0 " + out)))
    if (line.find(",K") != std::string::npos) keyPackets.push_back(static_cast<uint32_t>(std::stoll(line) / kTsPacket));
  std::vector<uint32_t> firstPackets;
  for (const DvrIndexEntry& e : index) {
    EXPECT_TRUE(e.inUse());
    // The entry's offset inside its block must match its packet number modulo the block size; for
    // example, with 1000-packet blocks, packet 2345 has offset 345.
    EXPECT_EQ(e.blockOffset, e.firstPacket % kDvrBlockPackets);
    firstPackets.push_back(e.firstPacket);
  }
  ASSERT_FALSE(keyPackets.empty());
  EXPECT_EQ(firstPackets, keyPackets);
  // Consecutive entries must tile the capture with no gap or overlap: each one starts one packet
  // after the previous one ends.
  for (size_t i = 1; i < index.size(); ++i) EXPECT_EQ(index[i - 1].lastPacket + 1, index[i].firstPacket);
  std::printf("captured %u packets, PCR %u s, ffprobe %.3f s, %zu key frames, PIDs %zu\n", capture.packets(),
              capture.seconds(), duration, keyPackets.size(), expected.size());
  std::filesystem::remove(out);
}

}  // namespace
