/*
 * Decodes MPEG-1 and MPEG-2 video from elementary-stream bytes. feed appends bytes to pending_,
 * processUnits cuts them at start codes into whole units, and unit passes each one to the
 * sequence, extension or picture header parser, or to slice decoding. The headers fill p_.
 * beginPicture picks one of the frame stores as the target, and endPicture checks that the picture
 * is complete before it outputs the picture or keeps it as a reference. A reference is output one
 * step late, when the next reference arrives or the sequence ends, which turns coded order into
 * display order.
 */
#include "devices/decoder/mpeg_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "devices/decoder/mpeg_bits.h"
#include "devices/decoder/mpeg_tables.h"
#include "runtime/pool.h"

namespace {

// Every store is sized for the largest picture; updateGeometry refuses any sequence whose
// macroblocks would not fit.
constexpr int32_t kLumaBytes = kMaxPictureWidth * kMaxPictureHeight;
constexpr int32_t kChromaBytes = kLumaBytes / 4;

// The next 00 00 01 prefix at or after `from`, or `size` when there is none.
size_t findStartCode(const uint8_t* data, size_t size, size_t from) {
  // Searches for a 01 byte from from + 2, then checks the two bytes before it. When they are not
  // both zero the search resumes at one - 1, so that 01 can still end a later prefix. Example: 00
  // 00 01 at bytes 5..7 with from 5 finds the 01 at 7 and returns 5.
  while (from + 3 <= size) {
    const void* hit = std::memchr(data + from + 2, 0x01, size - from - 2);
    if (!hit) return size;
    size_t one = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
    if (data[one - 1] == 0 && data[one - 2] == 0) return one - 2;
    from = one - 1;
  }
  return size;
}

void readMatrix(BitReader& bits, uint8_t* matrix) {
  // The i-th value read is stored at position kZigzagScan[i].
  for (int i = 0; i < 64; ++i) matrix[kZigzagScan[i]] = static_cast<uint8_t>(bits.get(8));
}

}  // namespace

MpegDecoder::MpegDecoder(MpegFrameSink sink, void* context) : sink_(sink), context_(context) { resetDefaults(); }

MpegDecoder* MpegDecoder::create(MpegFrameSink sink, void* context) {
  auto* decoder = new (std::nothrow) MpegDecoder(sink, context);
  if (!decoder) return nullptr;
  // A partial allocation is undone by the destructor, which skips the stores that stayed null.
  if (!decoder->allocateStores()) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

bool MpegDecoder::allocateStores() {
  for (Frame& f : frames_) {
    f.y = static_cast<uint8_t*>(pool_allocZeroed(POOL_IFRAME, kLumaBytes));
    f.cb = static_cast<uint8_t*>(pool_allocZeroed(POOL_IFRAME, kChromaBytes));
    f.cr = static_cast<uint8_t*>(pool_allocZeroed(POOL_IFRAME, kChromaBytes));
    if (!f.y || !f.cb || !f.cr) return false;
  }
  return true;
}

MpegDecoder::~MpegDecoder() {
  for (Frame& f : frames_) {
    if (f.y) pool_free(POOL_IFRAME, f.y, kLumaBytes);
    if (f.cb) pool_free(POOL_IFRAME, f.cb, kChromaBytes);
    if (f.cr) pool_free(POOL_IFRAME, f.cr, kChromaBytes);
  }
}

void MpegDecoder::resetDefaults() {
  p_ = Params{};
  p_.mpeg2 = true;
  std::memcpy(p_.intraMatrix, kDefaultIntraMatrix, 64);
  std::memcpy(p_.nonIntraMatrix, kDefaultNonIntraMatrix, 64);
  forward_ = backward_ = current_ = nullptr;
  // No reference is waiting to be shown.
  backwardShown_ = true;
  for (Frame& f : frames_) f.valid = false;
}

void MpegDecoder::warnSync() {
  if (warnedSync_) return;
  warnedSync_ = true;
  std::printf("streams out of sync\n");
}

void MpegDecoder::feed(const uint8_t* data, size_t size) {
  if (size == 0) return;
  try {
    pending_.insert(pending_.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    std::printf("memory allocation failed\n");
    pending_.clear();
    head_ = scanFrom_ = 0;
    return;
  }
  processUnits(false);
}

void MpegDecoder::finish() {
  // With final set, the tail after the last start code is decoded as a whole unit. sequenceEnd
  // then shows the held reference and resets the parameters, and the sync warning may be printed
  // again.
  processUnits(true);
  pending_.clear();
  head_ = scanFrom_ = 0;
  sequenceEnd();
  warnedSync_ = false;
}

void MpegDecoder::reset() {
  pending_.clear();
  head_ = scanFrom_ = 0;
  nextTag_ = pictureTag_ = kNoTag;
  warnedSync_ = false;
  resetDefaults();
}

void MpegDecoder::processUnits(bool final) {
  const uint8_t* data = pending_.data();
  size_t size = pending_.size();
  for (;;) {
    // head_ is the start of the unit being collected; scanFrom_ is where the search for its end
    // resumes, so bytes already searched are not searched again.
    size_t start = findStartCode(data, size, head_);
    if (start == size) {
      // Keep two bytes: they may begin a start code that the next chunk completes.
      head_ = final ? size : std::max(head_, size >= 2 ? size - 2 : 0);
      scanFrom_ = head_;
      break;
    }
    // A new unit start moves the end search to it. When the start is the same as on the last call,
    // scanFrom_ is kept, which skips the bytes searched then.
    if (start != head_) scanFrom_ = start;
    head_ = start;
    // start + 3 keeps the search from finding the unit's own prefix.
    size_t end = findStartCode(data, size, std::max(scanFrom_, start + 3));
    if (end == size && !final) {
      scanFrom_ = size >= 2 ? size - 2 : 0;
      // A unit longer than kMaxPendingBytes without an end is given up: head_ moves to the last
      // two bytes, and the bytes before them become erasable below.
      if (size - start > kMaxPendingBytes) {
        warnSync();
        head_ = scanFrom_;  // an endless unit: drop it
      }
      break;
    }
    // A prefix followed at once by another carries no code byte and is skipped. The unit passed on
    // starts at its code byte.
    if (start + 3 < end) unit(data + start + 3, end - start - 3);
    head_ = scanFrom_ = end;
    if (end == size) break;
  }
  // Consumed bytes are erased only when all have been consumed or more than 64 KiB have, so small
  // feeds do not shift the buffer each time. scanFrom_ shifts along with them.
  if (head_ > 0 && (head_ >= size || head_ > 65536)) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
    scanFrom_ -= head_;
    head_ = 0;
  }
}

void MpegDecoder::unit(const uint8_t* data, size_t size) {
  int code = data[0];
  const uint8_t* body = data + 1;
  size_t length = size - 1;
  // Codes 0x01..0xAF are slices, and the code minus one goes to slice as the slice row. Slices
  // outside an accepted picture are dropped.
  if (code >= 0x01 && code <= 0xAF) {
    if (p_.inPicture) slice(code - 1, body, length);
    return;
  }
  switch (code) {
    case 0x00:
      // Picture, sequence and group headers close the picture in progress first. An extension does
      // not, because it belongs to the header before it.
      endPicture();
      pictureHeader(body, length);
      break;
    case 0xB3:
      endPicture();
      sequenceHeader(body, length);
      break;
    case 0xB5:
      extension(body, length);
      break;
    case 0xB7:
      sequenceEnd();
      break;
    case 0xB8:
      endPicture();
      // After a group header, no extension is taken as a sequence or picture extension.
      p_.lastExtensionOwner = 0;
      break;
    default:
      break;  // user data and system start codes
  }
}

void MpegDecoder::updateGeometry() {
  p_.mbWidth = (p_.width + 15) / 16;
  // Interlaced sequences round up to an even number of macroblock rows. Example: 720x576 gives 45
  // columns, and 2 * ((576 + 31) / 32) = 36 rows.
  p_.mbHeight = p_.progressiveSequence ? (p_.height + 15) / 16 : 2 * ((p_.height + 31) / 32);
  if (p_.width == 0 || p_.height == 0) {
    p_.haveSequence = false;
  } else if (p_.mbWidth * 16 > kMaxPictureWidth || p_.mbHeight * 16 > kMaxPictureHeight) {
    std::printf("Too many macroblocks in picture\n");
    p_.haveSequence = false;
  }
}

void MpegDecoder::sequenceHeader(const uint8_t* data, size_t size) {
  BitReader bits(data, size);
  int width = static_cast<int>(bits.get(12));
  int height = static_cast<int>(bits.get(12));
  int aspectCode = static_cast<int>(bits.get(4));
  int rateCode = static_cast<int>(bits.get(4));
  bits.skip(18 + 1 + 10 + 1);  // bit rate, marker, buffer size, constrained
  // 90 kHz ticks per frame of the frame-rate codes 1..8 (23.976 .. 60 Hz).
  static constexpr int kPeriods[9] = {0, 3754, 3750, 3600, 3003, 3000, 1800, 1502, 1500};
  if (rateCode >= 1 && rateCode <= 8) framePeriod90k_ = kPeriods[rateCode];
  // Every sequence header brings back the default matrices unless it carries its own.
  std::memcpy(p_.intraMatrix, kDefaultIntraMatrix, 64);
  std::memcpy(p_.nonIntraMatrix, kDefaultNonIntraMatrix, 64);
  if (bits.bit()) readMatrix(bits, p_.intraMatrix);
  if (bits.bit()) readMatrix(bits, p_.nonIntraMatrix);
  // Until the checks below pass, no sequence is in effect, so a damaged header makes the picture
  // headers that follow be refused.
  p_.haveSequence = false;
  p_.lastExtensionOwner = 1;
  if (bits.overrun()) {
    warnSync();
    return;
  }
  if (width != p_.width || height != p_.height) {
    // Another picture size: the last reference is shown, and neither can predict the new pictures.
    if (backward_ && backward_->valid && !backwardShown_) output(*backward_);
    forward_ = backward_ = nullptr;
    backwardShown_ = true;
  }
  p_.width = width;
  p_.height = height;
  p_.aspectCode = aspectCode;
  p_.displayWidth = p_.displayHeight = 0;
  p_.centreX16 = p_.centreY16 = 0;
  p_.mpeg2 = false;  // until a sequence extension says otherwise
  p_.progressiveSequence = true;
  p_.haveSequence = true;
  updateGeometry();
}

void MpegDecoder::extension(const uint8_t* data, size_t size) {
  BitReader bits(data, size);
  int id = static_cast<int>(bits.get(4));
  if (id == 1 && p_.lastExtensionOwner == 1) {
    bits.skip(8);  // profile and level
    // These fields are accepted only right after a sequence header.
    p_.progressiveSequence = bits.bit();
    int chromaFormat = static_cast<int>(bits.get(2));
    int widthExt = static_cast<int>(bits.get(2)), heightExt = static_cast<int>(bits.get(2));
    if (bits.overrun() || !p_.haveSequence) return;
    p_.mpeg2 = true;
    if (chromaFormat != 1) {
      std::printf("chroma format %d not supported\n", chromaFormat);
      p_.haveSequence = false;
      return;
    }
    // The two extension bits become bits 12 and 13 of the size: widthExt 1 adds 4096.
    // updateGeometry then checks the larger size against the stores.
    p_.width |= widthExt << 12;
    p_.height |= heightExt << 12;
    updateGeometry();
  } else if (id == 2 && p_.lastExtensionOwner == 1) {
    bits.skip(3);                   // video format
    if (bits.bit()) bits.skip(24);  // colour description
    int width = static_cast<int>(bits.get(14));
    bits.skip(1);
    int height = static_cast<int>(bits.get(14));
    if (bits.overrun()) return;
    // The display size is kept for the frames as their pan window.
    p_.displayWidth = width;
    p_.displayHeight = height;
  } else if (id == 7 && p_.lastExtensionOwner == 2 && p_.inPicture) {
    // The first frame centre offset: the one of the whole frame (the others are of its later fields).
    int x = static_cast<int16_t>(bits.get(16));
    bits.skip(1);
    int y = static_cast<int16_t>(bits.get(16));
    if (bits.overrun()) return;
    p_.centreX16 = x;
    p_.centreY16 = y;
  } else if (id == 3) {
    // A quantiser matrix extension is applied whichever header came before it.
    if (bits.bit()) readMatrix(bits, p_.intraMatrix);
    if (bits.bit()) readMatrix(bits, p_.nonIntraMatrix);
    if (bits.overrun()) warnSync();
  } else if (id == 8 && p_.lastExtensionOwner == 2 && p_.inPicture) {
    // Reads the four motion codes as forward horizontal, forward vertical, backward horizontal and
    // backward vertical.
    for (auto& sv : p_.fCode)
      for (int& f : sv) f = static_cast<int>(bits.get(4));
    p_.intraDcPrecision = static_cast<int>(bits.get(2));
    p_.pictureStructure = static_cast<int>(bits.get(2));
    bits.skip(1);  // top field first
    p_.framePredFrameDct = bits.bit();
    p_.concealmentVectors = bits.bit();
    p_.qScaleType = static_cast<int>(bits.get(1));
    p_.intraVlcFormat = bits.bit();
    p_.alternateScan = bits.bit();
    if (bits.overrun()) {
      p_.inPicture = false;
      warnSync();
      return;
    }
    // Only frame pictures, structure 3, are decoded; a field picture leaves inPicture off, so its
    // slices are dropped.
    if (p_.pictureStructure != 3) {
      std::printf("FIELD PICTURE !!!!\n");
      p_.inPicture = false;
      return;
    }
    // beginPicture starts an MPEG-2 picture only after this flag is set.
    p_.seenExtension = true;
  }
}

void MpegDecoder::pictureHeader(const uint8_t* data, size_t size) {
  // inPicture stays off until the header passes its checks, so the slices of a refused picture are
  // dropped.
  p_.inPicture = false;
  p_.lastExtensionOwner = 2;
  if (!p_.haveSequence) {
    warnSync();
    return;
  }
  BitReader bits(data, size);
  bits.skip(10);  // temporal reference
  int type = static_cast<int>(bits.get(3));
  bits.skip(16);  // buffer delay
  int fcode[2] = {1, 1};
  // P pictures (type 2) read the forward full-pel flag and code; B pictures (type 3) read the
  // backward ones too.
  for (int s = 0; s < 2 && type >= 2 + s; ++s) {
    p_.fullPel[s] = bits.bit();
    fcode[s] = static_cast<int>(bits.get(3));
  }
  if (bits.overrun() || type < 1 || type > 3) {
    warnSync();  // damaged header, or a DC-only picture, which stills never use
    return;
  }
  p_.codingType = type;
  // Defaults for an MPEG-1 picture, which has no coding extension; an MPEG-2 picture's extension
  // overwrites them.
  p_.seenExtension = false;
  p_.intraDcPrecision = 0;
  p_.pictureStructure = 3;
  p_.framePredFrameDct = true;
  p_.concealmentVectors = false;
  p_.qScaleType = 0;
  p_.intraVlcFormat = false;
  p_.alternateScan = false;
  if (!p_.mpeg2) {
    for (int s = 0; s < 2; ++s) {
      // A motion code of 0 for a direction the picture uses is refused.
      if (type >= 2 + s && fcode[s] == 0) {
        warnSync();
        return;
      }
      p_.fCode[s][0] = p_.fCode[s][1] = fcode[s];
    }
  } else {
    p_.fullPel[0] = p_.fullPel[1] = false;
  }
  p_.inPicture = true;
  p_.pictureOk = true;
  // The tag waiting from the stream goes to this picture and is cleared, so the next picture does
  // not take it as well.
  pictureTag_ = nextTag_;
  nextTag_ = kNoTag;
  warnedPicture_ = false;
  current_ = nullptr;
}

bool MpegDecoder::beginPicture() {
  if (!p_.haveSequence || (p_.mpeg2 && !p_.seenExtension)) return false;
  if (p_.mpeg2) {
    // Motion codes of a used direction must be 1..9.
    for (int s = 0; s < 2; ++s)
      if (p_.codingType >= 2 + s)
        for (int t = 0; t < 2; ++t)
          if (p_.fCode[s][t] < 1 || p_.fCode[s][t] > 9) return false;
  }
  // A P picture needs one valid reference, and a B picture needs two.
  if (p_.codingType == 2 && !(backward_ && backward_->valid)) return false;
  if (p_.codingType == 3 && !(forward_ && forward_->valid && backward_ && backward_->valid)) return false;
  Frame* target = nullptr;
  // The target is a store that is neither reference. When there is none, the older reference is
  // overwritten and stops being a reference.
  for (Frame& f : frames_)
    if (&f != backward_ && &f != forward_) target = &f;
  if (!target) target = forward_;
  if (target == forward_) forward_ = nullptr;
  // The target stays invalid until endPicture finds it complete.
  target->valid = false;
  target->width = p_.width;
  target->height = p_.height;
  target->tag = pictureTag_;
  target->codingType = p_.codingType;
  displayAspect(&target->darNum, &target->darDen);
  target->panWidth = p_.displayWidth;
  target->panHeight = p_.displayHeight;
  target->panOffsetX16 = p_.centreX16;
  target->panOffsetY16 = p_.centreY16;
  current_ = target;
  try {
    // mbDone_ starts all zero, and endPicture requires every entry to be non-zero.
    mbDone_.assign(static_cast<size_t>(p_.mbWidth * p_.mbHeight), 0);
  } catch (const std::bad_alloc&) {
    std::printf("memory allocation failed\n");
    current_ = nullptr;
    return false;
  }
  return true;
}

void MpegDecoder::endPicture() {
  if (!p_.inPicture) return;
  p_.inPicture = false;
  Frame* f = current_;
  current_ = nullptr;
  if (!f) return;
  bool complete = p_.pictureOk && std::all_of(mbDone_.begin(), mbDone_.end(), [](uint8_t d) { return d != 0; });
  if (!complete) return;  // a damaged or truncated picture is never shown nor used as a reference
  f->valid = true;
  // B pictures are output at once and never kept. Worked example: coded I0 P3 B1 B2 holds I0,
  // outputs it when P3 arrives, outputs B1 and B2 as they arrive, and outputs P3 at the next
  // reference or at sequence end.
  if (p_.codingType == 3) {
    output(*f);
    return;
  }
  if (backward_ && !backwardShown_) output(*backward_);
  forward_ = backward_;
  backward_ = f;
  backwardShown_ = false;
}

// MPEG-2 names the display aspect (1 square samples); first-generation streams name the sample
// shape, of which the 625- and 525-line television shapes give 4:3 and 16:9 pictures.
void MpegDecoder::displayAspect(int* num, int* den) const {
  // With any other code the coded size gives the shape, as with square samples: 720x576 gives
  // 720:576.
  int code = p_.aspectCode;
  int n = p_.width, d = p_.height;
  if (p_.mpeg2) {
    if (code == 2) n = 4, d = 3;
    if (code == 3) n = 16, d = 9;
    if (code == 4) n = 221, d = 100;
  } else {
    if (code == 8 || code == 12) n = 4, d = 3;
    if (code == 3 || code == 6) n = 16, d = 9;
  }
  *num = n;
  *den = d;
}

void MpegDecoder::output(Frame& frame) {
  // Once shown, the held reference is marked, so neither endPicture nor sequenceEnd outputs it
  // again.
  if (&frame == backward_) backwardShown_ = true;
  MpegFrame out{frame.width,  frame.height,   frame.y,         frame.cb,           frame.cr,
                kYStride,     kCStride,       frame.tag,       frame.codingType,   frame.darNum,
                frame.darDen, frame.panWidth, frame.panHeight, frame.panOffsetX16, frame.panOffsetY16};
  ++framesOut_;
  // Without a sink the frame is still counted in framesOut_.
  if (sink_) sink_(out, context_);
}

void MpegDecoder::sequenceEnd() {
  endPicture();
  if (backward_ && backward_->valid && !backwardShown_) output(*backward_);
  // The stores keep their old samples: resetDefaults marks them invalid, and nothing reads a store
  // before a complete picture has been decoded into it.
  resetDefaults();
}
