/*
 * Splits the packets of one table PID into whole PSI sections and reads the PAT and PMT fields the
 * DVR needs. feed finds the payload with ts_payloadOffset and, on a unit-start packet, uses the
 * pointer field to finish the section in progress before starting new ones. It hands the bytes to
 * take, which first gathers the three header bytes to learn the section length and then the rest.
 * Only sections of at least 12 bytes whose CRC checks are returned. The parsers then read them
 * byte by byte, leaving out the four CRC bytes at the end.
 */
#include "devices/dvr/dvr_psi.h"

#include "devices/demux/section_crc.h"

// The adaptation field control bits: 0 (reserved) and 2 (adaptation field only) carry no payload.
// With 3 the field's length byte and its bytes are skipped, so p[4] = 7 gives offset 12. An
// adaptation field that fills the packet gives -1.
int ts_payloadOffset(const uint8_t* p) {
  int control = (p[3] >> 4) & 3;
  if (control == 0 || control == 2) return -1;
  int at = 4;
  if (control == 3) at += 1 + p[4];
  return at < 188 ? at : -1;
}

void SectionCollector::take(const uint8_t* data, size_t n, std::vector<std::vector<uint8_t>>& done) {
  while (n > 0) {
    if (part_.empty() && data[0] == 0xFF) return;  // stuffing after the last section
    // Until need_ is known only the three header bytes are asked for. The 12-bit section length
    // then gives the whole size: 0xB0 0x17 after the table id means 3 + 23 = 26 bytes.
    size_t want = need_ ? need_ - part_.size() : 3 - part_.size();
    size_t k = want < n ? want : n;
    part_.insert(part_.end(), data, data + k);
    data += k;
    n -= k;
    if (!need_ && part_.size() == 3) {
      need_ = 3 + (((part_[1] & 0x0F) << 8) | part_[2]);
      continue;
    }
    if (need_ && part_.size() == need_) {
      // A section under 12 bytes cannot hold a table header and CRC. Accepted or not, the
      // collector starts afresh after a whole section.
      if (need_ >= 12 && section_crcOk(part_.data(), part_.size())) done.push_back(part_);
      reset();
    }
  }
}

std::vector<std::vector<uint8_t>> SectionCollector::feed(const uint8_t* p) {
  std::vector<std::vector<uint8_t>> done;
  int at = ts_payloadOffset(p);
  // Packets with the transport error indicator set are ignored.
  if (at < 0 || (p[1] & 0x80)) return done;
  const uint8_t* data = p + at;
  size_t n = static_cast<size_t>(188 - at);
  if (!ts_unitStart(p)) {
    if (!part_.empty()) take(data, n, done);
    return done;
  }
  size_t pointer = data[0];
  // A pointer field that points past the payload leaves nothing to trust, so the section in
  // progress is dropped.
  if (pointer + 1 > n) {
    reset();
    return done;
  }
  // The tail of the section in progress, then the sections that start here.
  if (!part_.empty()) take(data + 1, pointer, done);
  // Whatever the pointer bytes did not complete of the old section is dropped here, since a new
  // section begins.
  reset();
  take(data + 1 + pointer, n - 1 - pointer, done);
  return done;
}

bool psi_parsePat(const std::vector<uint8_t>& s, uint16_t* transportId,
                  std::vector<std::pair<uint16_t, uint16_t>>* programs) {
  if (s.size() < 12 || s[0] != 0x00) return false;
  *transportId = static_cast<uint16_t>((s[3] << 8) | s[4]);
  // Program entries are 4 bytes each, from byte 8 up to the CRC. Program 0 names the network PID
  // and is skipped.
  for (size_t at = 8; at + 4 <= s.size() - 4; at += 4) {
    uint16_t program = static_cast<uint16_t>((s[at] << 8) | s[at + 1]);
    if (program != 0) programs->push_back({program, static_cast<uint16_t>(((s[at + 2] & 0x1F) << 8) | s[at + 3])});
  }
  return true;
}

bool psi_parsePmt(const std::vector<uint8_t>& s, uint16_t* service, uint16_t* pcrPid, std::vector<PmtStream>* streams) {
  if (s.size() < 16 || s[0] != 0x02) return false;
  *service = static_cast<uint16_t>((s[3] << 8) | s[4]);
  *pcrPid = static_cast<uint16_t>(((s[8] & 0x1F) << 8) | s[9]);
  size_t end = s.size() - 4;
  // Stream entries start after the 12-byte fixed part and the program info descriptors.
  size_t at = 12 + (((s[10] & 0x0F) << 8) | s[11]);
  while (at + 5 <= end) {
    PmtStream e;
    e.type = s[at];
    e.pid = static_cast<uint16_t>(((s[at + 1] & 0x1F) << 8) | s[at + 2]);
    size_t info = ((s[at + 3] & 0x0F) << 8) | s[at + 4];
    // Each descriptor is a tag, a length and data. The loop ends at the stream's info end or at
    // the CRC, so only tag and length bytes inside the section are read.
    for (size_t d = at + 5; d + 2 <= at + 5 + info && d + 2 <= end; d += 2 + s[d + 1]) {
      if (s[d] == 0x6A || s[d] == 0x7A || s[d] == 0x7C) e.ac3 = true;  // AC-3, E-AC-3, AAC descriptors
      if (s[d] == 0x56) e.teletext = true;
      if (s[d] == 0x59) e.subtitles = true;
    }
    streams->push_back(e);
    at += 5 + info;
  }
  return true;
}

bool psi_isVideo(uint8_t type) { return type == 0x01 || type == 0x02 || type == 0x1B || type == 0x24; }

bool psi_isAudio(const PmtStream& s) {
  switch (s.type) {
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x11:
    case 0x81:
    case 0x87:
      return true;
    // Private data (type 0x06) counts as sound only when its descriptors marked it ac3.
    case 0x06:
      return s.ac3;
    default:
      return false;
  }
}
