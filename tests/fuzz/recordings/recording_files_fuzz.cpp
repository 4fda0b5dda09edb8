// Any bytes as a metadata record, a folder record, an index file and a transport stream to capture,
// to read tables from and to search for times in: every reader stays inside the bytes, a record read
// back writes the same record again, the capture writes whole packets only, every section gathered is
// whole, and a time found lies within the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_index.h"
#include "devices/dvr/dvr_psi.h"
#include "devices/dvr/dvr_time_place.h"
#include "pvr/recordings/recording_folder.h"
#include "pvr/recordings/recording_met.h"

namespace {

struct Packets {
  const uint8_t* data;
  uint32_t count;
};

int readPackets(void* context, uint32_t packet, uint8_t* buf, int count) {
  const Packets& f = *static_cast<const Packets*>(context);
  if (packet >= f.count || count <= 0) return 0;
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), f.count - packet);
  std::memcpy(buf, f.data + size_t{packet} * kTsPacket, size_t{n} * kTsPacket);
  return static_cast<int>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Recording r;
  if (metDecode(data, size, &r)) {
    uint8_t once[kMetSize], twice[kMetSize];
    metEncode(r, once);
    Recording back;
    if (!metDecode(once, kMetSize, &back)) std::abort();
    metEncode(back, twice);
    if (std::memcmp(once, twice, kMetSize) != 0) std::abort();
  }
  Folder f;
  if (folderDecode(data, size, &f)) {
    uint8_t image[kFolderRecordSize];
    folderEncode(f, image);
  }
  for (const DvrIndexEntry& e : dvrIndexParse(data, size))
    if (!e.inUse()) std::abort();

  // The bytes as packets of a stream, for the service named by the first two bytes.
  if (size >= 2) {
    DvrCapture capture(static_cast<uint16_t>((data[0] << 8) | data[1]));
    std::vector<uint8_t> out;
    for (size_t at = 2; at + kTsPacket <= size; at += kTsPacket) capture.feed(data + at, out);
    if (out.size() % kTsPacket != 0 || out.size() != capture.packets() * static_cast<size_t>(kTsPacket)) std::abort();
    // Every packet's payload as table sections, read as the DVR device reads a recording's PAT and PMT.
    SectionCollector sections;
    for (size_t at = 2; at + kTsPacket <= size; at += kTsPacket)
      for (const std::vector<uint8_t>& s : sections.feed(data + at)) {
        if (s.size() != 3 + static_cast<size_t>(((s[1] & 0x0F) << 8) | s[2])) std::abort();
        uint16_t transport = 0, service = 0, pcr = 0;
        std::vector<std::pair<uint16_t, uint16_t>> programs;
        std::vector<PmtStream> streams;
        psi_parsePat(s, &transport, &programs);
        psi_parsePmt(s, &service, &pcr, &streams);
      }
    // Times searched for on the PIDs of the first packet, as the clock reference and the video.
    Packets file{data + 2, static_cast<uint32_t>((size - 2) / kTsPacket)};
    if (file.count > 0) {
      const int pid = ts_pid(file.data);
      const DvrTimeSearch searches[] = {{pid, -1, 0}, {pid, pid, 0x02}, {pid, pid, 0x1B}, {pid, pid, 0x24}};
      for (const DvrTimeSearch& q : searches)
        for (int64_t ms : {int64_t{0}, int64_t{1500}, int64_t{1} << 40}) {
          DvrTimePlace place;
          if (dvr_placeAtTime(readPackets, &file, file.count, q, ms, &place) &&
              (place.packet >= file.count || place.ms < 0))
            std::abort();
        }
    }
  }
  return 0;
}
