#pragma once
// The program tables of a recorded service as its transport stream carries them: PAT and PMT
// sections gathered from one or several packets of their PID, and what the DVR device reads from
// them (the PMT's programme clock PID and elementary streams).
//
// Not thread-safe: one task feeds a collector.
#include <cstddef>
#include <cstdint>
#include <vector>

// Gathers the sections of one PID. A section that spans packets is completed from the following
// packets; a lost packet leaves a section whose CRC fails, which is dropped.
class SectionCollector {
 public:
  // Feeds one packet of the PID; the sections it completes (whole, CRC checked) are returned.
  std::vector<std::vector<uint8_t>> feed(const uint8_t* packet);
  void reset() { part_.clear(), need_ = 0; }

 private:
  void take(const uint8_t* data, size_t n, std::vector<std::vector<uint8_t>>& done);
  std::vector<uint8_t> part_;  // the section being gathered
  size_t need_ = 0;            // its whole length once its header is in (0 before)
};

struct PmtStream {
  uint8_t type = 0;
  uint16_t pid = 0;
  bool ac3 = false;        // a private stream that the descriptors name AC-3, E-AC-3 or AAC sound
  bool teletext = false;   // one that they name teletext
  bool subtitles = false;  // one that they name DVB subtitles
};

// Program numbers and their PMT PIDs of a PAT section (network entries skipped); false for another table.
bool psi_parsePat(const std::vector<uint8_t>& s, uint16_t* transportId,
                  std::vector<std::pair<uint16_t, uint16_t>>* programs);
// The service, PCR PID and streams of a PMT section; false for another table.
bool psi_parsePmt(const std::vector<uint8_t>& s, uint16_t* service, uint16_t* pcrPid, std::vector<PmtStream>* streams);
bool psi_isVideo(uint8_t type);  // MPEG-1/2 video, H.264, HEVC
bool psi_isAudio(const PmtStream& s);

constexpr int32_t kTsPacket = 188;

// A transport packet's parts.
inline int ts_pid(const uint8_t* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
inline bool ts_unitStart(const uint8_t* p) { return (p[1] & 0x40) != 0; }
// Offset of the payload in the packet, or -1 when there is none.
int ts_payloadOffset(const uint8_t* p);
