// Slices, macroblocks and blocks of a frame picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/decoder/mpeg_decoder.h"
#include "devices/decoder/mpeg_idct.h"
#include "devices/decoder/mpeg_motion.h"
#include "devices/decoder/mpeg_tables.h"
#include "devices/decoder/mpeg_vlc.h"

namespace {

// Values of the two-bit motion type that macroblock() reads; it rejects 0 and 3, so predict() only
// ever sees these two.
constexpr int kMotionField = 1;
constexpr int kMotionFrame = 2;

}  // namespace

// Decodes one slice into the picture being decoded. MpegDecoder::slice builds a fresh instance per
// slice, and run() reads the slice header and walks the macroblock addresses. Each macroblock is
// predicted from the decoder's reference frames, its coded blocks are put or added through the
// IDCT, and its flag in d.mbDone_ is set. The DC and vector predictors live here, so they start
// again at every slice.
struct SliceDecoder {
  using Params = MpegDecoder::Params;
  using Frame = MpegDecoder::Frame;

  MpegDecoder& d;
  const Params& p;
  BitReader bits;
  // Starts at 0, so the first call of setQuantiser that yields a nonzero scale fills both weight
  // tables.
  int quantiserScale = 0;
  // Intra DC predictors per colour component: 0 luma, 1 Cb, 2 Cr, matching cc in coefficients().
  int dcPred[3] = {0, 0, 0};
  int pmv[2][2][2] = {};  // [first/second vector][forward/backward][horizontal/vertical]
  int mv[2][2][2] = {};   // vectors of the last macroblock, kept for skipped B macroblocks
  // Which field of the reference each field prediction reads, indexed [first/second
  // vector][forward/backward].
  int fieldSelect[2][2] = {};
  int motionType = kMotionFrame;
  int lastFlags = 0;  // macroblock type of the last coded macroblock
  // Coefficients in raster order. The IDCT clears the block after each use, so store() only has to
  // write the positions that are coded.
  alignas(16) int16_t block[64] = {};
  bool dcOnly = true;  // the block holds nothing beyond its first coefficient
  // Each quantiser matrix entry times the quantiser scale, kept with the scale.
  int intraWeight[64] = {}, nonIntraWeight[64] = {};
  // The code tables, looked up once per slice.
  const VlcTable& mbAddress = vlc_table(Vlc::MbAddressIncrement);
  // The member p is declared above this one, so it is already bound when this initialiser reads
  // p.codingType. Any coding type other than 1 or 2 takes the B table.
  const VlcTable& mbType = vlc_table(p.codingType == 1   ? Vlc::MbTypeI
                                     : p.codingType == 2 ? Vlc::MbTypeP
                                                         : Vlc::MbTypeB);
  const VlcTable& blockPattern = vlc_table(Vlc::CodedBlockPattern);
  const VlcTable& motionCode = vlc_table(Vlc::MotionCode);
  const VlcTable& dcSizeLuma = vlc_table(Vlc::DcSizeLuma);
  const VlcTable& dcSizeChroma = vlc_table(Vlc::DcSizeChroma);
  const VlcTable& dctZero = vlc_table(Vlc::DctZero);
  const VlcTable& dctOne = vlc_table(Vlc::DctOne);

  SliceDecoder(MpegDecoder& decoder, const uint8_t* data, size_t size) : d(decoder), p(decoder.p_), bits(data, size) {}

  // With intraDcPrecision 0 every predictor becomes 128, and with 2 it becomes 512. Either way,
  // the scaling in coefficients() turns it into the same DC level of 1024.
  void resetDc() {
    int v = 1 << (7 + p.intraDcPrecision);
    dcPred[0] = dcPred[1] = dcPred[2] = v;
  }
  void resetPmv() { std::memset(pmv, 0, sizeof pmv); }

  // A code of 0 is forbidden and fails the slice. MPEG-1 streams always use the first scale table.
  // The 64-entry weight tables are rebuilt only when the scale actually changes.
  bool setQuantiser(int code) {
    if (code == 0) return false;
    int scale = kQuantiserScale[p.mpeg2 ? p.qScaleType : 0][code];
    if (scale != quantiserScale) {
      quantiserScale = scale;
      for (int k = 0; k < 64; ++k) {
        intraWeight[k] = p.intraMatrix[k] * scale;
        nonIntraWeight[k] = p.nonIntraMatrix[k] * scale;
      }
    }
    return true;
  }

  // One motion vector component around its prediction, wrapped into the range that f_code allows.
  bool motionComponent(int fcode, int& value, int prediction) {
    // Example: fcode 2 gives rSize 1 and f 2, so vectors range over -32..31. Code 3 with residual
    // 1 gives delta (2 << 1) + 1 + 1 = 6. A prediction of 30 plus 6 is 36, which is above 31, so
    // it wraps to 36 - 64 = -28.
    if (fcode < 1 || fcode > 9) return false;  // "unused" or reserved in this picture
    int code = motionCode.decode(bits);
    if (code == kVlcInvalid) return false;
    int rSize = fcode - 1;
    int delta = 0;
    if (code != 0) {
      bool negative = bits.bit();
      int residual = rSize > 0 ? static_cast<int>(bits.get(rSize)) : 0;
      delta = ((code - 1) << rSize) + residual + 1;
      if (negative) delta = -delta;
    }
    int f = 1 << rSize;
    int v = prediction + delta;
    if (v < -16 * f) v += 32 * f;
    if (v > 16 * f - 1) v -= 32 * f;
    value = v;
    return true;
  }

  // In frame prediction both rows of pmv take the new vector, so a later field macroblock predicts
  // from it. In field prediction the vertical predictor is halved from frame units to field units
  // before decoding and doubled back afterwards. For example, a stored 6 predicts 3, and a decoded
  // 4 stores 8.
  bool motionVectors(int s) {
    const int* fcode = p.fCode[s];
    if (motionType == kMotionFrame) {
      for (int t = 0; t < 2; ++t) {
        if (!motionComponent(fcode[t], mv[0][s][t], pmv[0][s][t])) return false;
        pmv[0][s][t] = pmv[1][s][t] = mv[0][s][t];
      }
      return true;
    }
    for (int r = 0; r < 2; ++r) {
      fieldSelect[r][s] = static_cast<int>(bits.get(1));
      if (!motionComponent(fcode[0], mv[r][s][0], pmv[r][s][0])) return false;
      pmv[r][s][0] = mv[r][s][0];
      if (!motionComponent(fcode[1], mv[r][s][1], pmv[r][s][1] >> 1)) return false;
      pmv[r][s][1] = mv[r][s][1] * 2;
    }
    return true;
  }

  // Forms the prediction of the macroblock from one reference into the picture being decoded.
  void predict(const Frame& ref, int s, int mbx, int mby, bool average) {
    Frame& cur = *d.current_;
    int w = p.mbWidth * 16, h = p.mbHeight * 16;
    constexpr int ys = MpegDecoder::kYStride, cs = MpegDecoder::kCStride;
    uint8_t* dy = cur.y + mby * 16 * ys + mbx * 16;
    uint8_t* dcb = cur.cb + mby * 8 * cs + mbx * 8;
    uint8_t* dcr = cur.cr + mby * 8 * cs + mbx * 8;
    // Full-pel vectors of first-generation streams count whole pixels.
    int scale = p.fullPel[s] ? 2 : 1;
    if (motionType == kMotionFrame) {
      int vx = mv[0][s][0] * scale, vy = mv[0][s][1] * scale;
      mc_predict({ref.y, ys, w, h}, mbx * 32 + vx, mby * 32 + vy, 16, 16, dy, ys, average);
      int cx = mbx * 16 + vx / 2, cy = mby * 16 + vy / 2;
      mc_predict({ref.cb, cs, w / 2, h / 2}, cx, cy, 8, 8, dcb, cs, average);
      mc_predict({ref.cr, cs, w / 2, h / 2}, cx, cy, 8, 8, dcr, cs, average);
      return;
    }
    // Field prediction reads one field of the reference: the plane starts at line sel, the stride
    // is doubled and the height halved. Vector r writes the even (r = 0) or odd (r = 1) lines of
    // the destination.
    for (int r = 0; r < 2; ++r) {
      int sel = fieldSelect[r][s];
      int vx = mv[r][s][0], vy = mv[r][s][1];
      mc_predict({ref.y + sel * ys, 2 * ys, w, h / 2}, mbx * 32 + vx, mby * 16 + vy, 16, 8, dy + r * ys, 2 * ys,
                 average);
      int cx = mbx * 16 + vx / 2, cy = mby * 8 + vy / 2;
      mc_predict({ref.cb + sel * cs, 2 * cs, w / 2, h / 4}, cx, cy, 8, 4, dcb + r * cs, 2 * cs, average);
      mc_predict({ref.cr + sel * cs, 2 * cs, w / 2, h / 4}, cx, cy, 8, 4, dcr + r * cs, 2 * cs, average);
    }
  }

  // P pictures predict from backward_, the newer reference. In B pictures the backward prediction
  // is averaged onto the forward one only when both directions are present.
  void predictMacroblock(int flags, int mbx, int mby) {
    bool both = (flags & kMbForward) && (flags & kMbBackward);
    if (p.codingType == 2) {
      predict(*d.backward_, 0, mbx, mby, false);
      return;
    }
    if (flags & kMbForward) predict(*d.forward_, 0, mbx, mby, false);
    if (flags & kMbBackward) predict(*d.backward_, 1, mbx, mby, both);
  }

  // Decodes one block's coefficients into `block`, dequantised; false on a damaged block.
  bool decodeBlock(int index, bool intra) {
    if (intra) return p.mpeg2 ? coefficients<true, true>(index) : coefficients<true, false>(index);
    return p.mpeg2 ? coefficients<false, true>(index) : coefficients<false, false>(index);
  }

  // One instance per kind of block, so the coefficient loop has no branch on it. The bit reader is
  // copied in and out so its position stays in a register.
  template <bool Intra, bool Mpeg2>
  bool coefficients(int index) {
    // The bit reader is written back only when the end-of-block code is reached.
    const uint8_t* scan = p.alternateScan ? kAlternateScan : kZigzagScan;
    const int* weight = Intra ? intraWeight : nonIntraWeight;
    const VlcTable& table = Intra && p.intraVlcFormat ? dctOne : dctZero;
    BitReader in = bits;
    int sum = 0;
    int i = -1;
    dcOnly = true;
    if constexpr (Intra) {
      int cc = index < 4 ? 0 : index - 3;
      int size = (cc == 0 ? dcSizeLuma : dcSizeChroma).decode(in);
      if (size == kVlcInvalid) return false;
      int diff = 0;
      if (size > 0) {
        // The raw value is sign-extended. With size 3, a raw value of 2 (below 4) becomes 2 - 7 =
        // -5, while a raw 5 stays 5.
        diff = static_cast<int>(in.get(size));
        if (diff < (1 << (size - 1))) diff -= (1 << size) - 1;
      }
      dcPred[cc] += diff;
      // The predictor is scaled up to the 11-bit DC level; 128 at precision 0 gives 1024.
      int dc = std::clamp(dcPred[cc] * (8 >> p.intraDcPrecision), -2048, 2047);
      block[0] = static_cast<int16_t>(dc);
      sum = dc;
      i = 0;
    } else if (in.peek(1)) {
      // The first coefficient of a non-intra block: "1s" is run 0, level 1.
      in.skip(1);
      int level = in.bit() ? -1 : 1;
      i = 0;
      sum = store<Intra, Mpeg2>(scan[0], level, weight);
    }
    for (;;) {
      // One read covers the code and the sign bit after it.
      uint32_t word = in.peek(32);
      VlcEntry e = table.lookup(word >> 16);
      // A length of zero or less marks a bit pattern that has no code in the table.
      if (e.length <= 0) return false;
      int v = e.value, run, level;
      if (v >= 0) {
        run = dct_run(v);
        // The sign is the bit just after the code: bit 31 - length of the 32-bit peek.
        level = (word >> (31 - e.length)) & 1 ? -dct_level(v) : dct_level(v);
        in.skip(e.length + 1);
      } else if (v == kDctEob) {
        in.skip(e.length);
        break;
      } else {
        in.skip(e.length);  // escape
        run = static_cast<int>(in.get(6));
        if constexpr (Mpeg2) {
          level = static_cast<int>(in.get(12));
          if (level >= 2048) level -= 4096;
          // MPEG-2 escape levels are 12-bit two's complement; 0 and -2048 are not allowed.
          if (level == 0 || level == -2048) return false;
        } else {
          level = static_cast<int>(in.get(8));
          // MPEG-1 escape: a first byte of 0 is followed by a byte with the level 128..255. A
          // first byte of 128 is followed by a byte that gives -255..-129. Any other first byte is
          // a signed 8-bit level.
          if (level == 0)
            level = static_cast<int>(in.get(8));
          else if (level == 128)
            level = static_cast<int>(in.get(8)) - 256;
          else if (level > 128)
            level -= 256;
          if (level == 0) return false;
        }
      }
      i += run + 1;
      // A run that carries the position past the last coefficient means the block is damaged.
      if (i > 63) return false;
      if (i > 0) dcOnly = false;
      sum += store<Intra, Mpeg2>(scan[i], level, weight);
    }
    bits = in;
    // MPEG-2 mismatch control: when the sum of the stored coefficients is even, the lowest bit of
    // the last coefficient is flipped so the sum becomes odd. Because this makes the block more
    // than DC, the IDCT has to take its general path.
    if (Mpeg2 && (sum & 1) == 0) {
      block[63] = static_cast<int16_t>(block[63] ^ 1);
      dcOnly = false;
    }
    return !bits.overrun();
  }

  // Dequantises one coefficient into the block; returns the stored value.
  template <bool Intra, bool Mpeg2>
  int store(int pos, int level, const int* weight) {
    // Non-intra levels are pushed away from zero by one half step. For example, level 3 with
    // weight 32 gives (6 + 1) * 32 / 32 = 7. Intra level 3 with the same weight gives 6, and
    // MPEG-1 then makes it odd: 5. The division truncates toward zero.
    int k = Intra ? 0 : (level > 0 ? 1 : -1);
    int v = (2 * level + k) * weight[pos] / 32;
    if (!Mpeg2 && (v & 1) == 0 && v != 0) v += v > 0 ? -1 : 1;  // first-generation oddification
    v = std::clamp(v, -2048, 2047);
    block[pos] = static_cast<int16_t>(v);
    return v;
  }

  bool blocks(int mbx, int mby, bool intra, int pattern, bool fieldDct) {
    Frame& cur = *d.current_;
    constexpr int ys = MpegDecoder::kYStride, cs = MpegDecoder::kCStride;
    for (int b = 0; b < 6; ++b) {
      if (!(pattern & (32 >> b))) continue;
      if (!decodeBlock(b, intra)) return false;
      uint8_t* dst;
      int stride;
      if (b < 4) {
        int row = fieldDct ? (b >> 1) : (b >> 1) * 8;
        dst = cur.y + (mby * 16 + row) * ys + mbx * 16 + (b & 1) * 8;
        stride = fieldDct ? 2 * ys : ys;
      } else {
        dst = (b == 4 ? cur.cb : cur.cr) + mby * 8 * cs + mbx * 8;
        stride = cs;
      }
      if (intra)
        idct_put(block, dcOnly, dst, stride);
      else
        idct_add(block, dcOnly, dst, stride);
    }
    return true;
  }

  // In P pictures a skipped macroblock copies the co-located area of the reference with a zero
  // vector and clears the vector predictors. A B skip after an intra macroblock has no direction
  // to repeat, so the slice fails.
  bool skipped(int address) {
    int mbx = address % p.mbWidth, mby = address / p.mbWidth;
    resetDc();
    if (p.codingType == 2) {
      resetPmv();
      motionType = kMotionFrame;
      std::memset(mv, 0, sizeof mv);
      predict(*d.backward_, 0, mbx, mby, false);
    } else {
      // A skipped B macroblock repeats the directions of the last one with frame prediction from
      // the prediction vectors, which hold frame units whatever the last macroblock's motion type.
      if (lastFlags & kMbIntra) return false;
      motionType = kMotionFrame;
      std::memcpy(mv[0], pmv[0], sizeof mv[0]);
      predictMacroblock(lastFlags, mbx, mby);
    }
    d.mbDone_[static_cast<size_t>(address)] = 1;
    return true;
  }

  bool macroblock(int address) {
    int mbx = address % p.mbWidth, mby = address / p.mbWidth;
    int flags = mbType.decode(bits);
    if (flags == kVlcInvalid) return false;
    bool intra = flags & kMbIntra;
    motionType = kMotionFrame;
    bool fieldDct = false;
    // A motion type is present only when frame_pred_frame_dct is off and the macroblock has a
    // vector. The DCT type bit is present only when the macroblock has coded blocks.
    if (p.mpeg2 && !p.framePredFrameDct) {
      if (flags & (kMbForward | kMbBackward)) {
        motionType = static_cast<int>(bits.get(2));
        if (motionType != kMotionField && motionType != kMotionFrame) {
          if (motionType == 3) std::printf("dual-prime prediction not supported\n");
          return false;
        }
      }
      if (flags & (kMbIntra | kMbPattern)) fieldDct = bits.bit();
    }
    if ((flags & kMbQuant) && !setQuantiser(static_cast<int>(bits.get(5)))) return false;
    if (intra) {
      // Concealment vectors are read as forward vectors and update pmv. Otherwise an intra
      // macroblock resets the vector predictors.
      if (p.mpeg2 && p.concealmentVectors) {
        if (!motionVectors(0)) return false;
        bits.skip(1);  // marker
      } else {
        resetPmv();
      }
      lastFlags = flags;
      if (!blocks(mbx, mby, true, 63, fieldDct)) return false;
    } else {
      // A non-intra macroblock breaks the DC prediction chain, so the next intra macroblock starts
      // from the reset value.
      resetDc();
      if ((flags & kMbForward) && !motionVectors(0)) return false;
      if ((flags & kMbBackward) && !motionVectors(1)) return false;
      if (p.codingType == 2 && !(flags & kMbForward)) {
        // A P macroblock without a forward vector predicts from the same place.
        resetPmv();
        std::memset(mv, 0, sizeof mv);
        flags |= kMbForward;
      }
      int pattern = 0;
      if (flags & kMbPattern) {
        pattern = blockPattern.decode(bits);
        if (pattern == kVlcInvalid) return false;
      }
      lastFlags = flags;
      predictMacroblock(flags, mbx, mby);
      if (!blocks(mbx, mby, false, pattern, fieldDct)) return false;
    }
    d.mbDone_[static_cast<size_t>(address)] = 1;
    return !bits.overrun();
  }

  // The address starts one before the row's first macroblock, so the first increment lands inside
  // the row. With mbWidth 45 and row 2 the start is 89, and an increment of 3 gives 92, which is
  // column 2. Only later increments skip macroblocks. Stuffing codes add nothing, and each escape
  // adds 33.
  bool run(int row) {
    if (row >= p.mbHeight) return false;
    int code = static_cast<int>(bits.get(5));
    if (!setQuantiser(code)) return false;
    // MPEG-2 may put intra-slice flags first (flag bit 1); extra information bytes follow, each
    // announced by a 1 bit, and a 0 bit ends the header.
    if (!p.mpeg2 || bits.bit()) {
      if (p.mpeg2) bits.skip(8);
      while (bits.bit()) bits.skip(8);
    }
    resetDc();
    resetPmv();
    int total = p.mbWidth * p.mbHeight;
    int address = row * p.mbWidth - 1;
    bool first = true;
    for (;;) {
      int increment = 0;
      for (;;) {
        int v = mbAddress.decode(bits);
        if (v == kVlcInvalid) return false;
        if (v == kMbaStuffing) continue;
        if (v == kMbaEscape) {
          increment += 33;
          continue;
        }
        increment += v;
        break;
      }
      if (bits.overrun()) return false;
      if (!first) {
        if (increment > 1 && p.codingType == 1) return false;  // intra pictures skip nothing
        for (int k = 1; k < increment; ++k)
          if (address + k >= total || !skipped(address + k)) return false;
      }
      address += increment;
      if (address >= total || !macroblock(address)) return false;
      first = false;
      // 23 zero bits cannot begin another macroblock address code, so the slice ends there.
      if (bits.peek(23) == 0) return true;  // only the zero bits before the next start code remain
    }
  }
};

// Slices arriving when no picture is in progress start one. If that fails, the slice and the rest
// of the picture are dropped. A damaged slice marks the picture as not clean and prints at most
// one message.
void MpegDecoder::slice(int row, const uint8_t* data, size_t size) {
  if (!current_ && !beginPicture()) {
    p_.inPicture = false;
    warnSync();
    return;
  }
  SliceDecoder decoder(*this, data, size);
  if (!decoder.run(row)) {
    p_.pictureOk = false;
    if (!warnedPicture_) {
      warnedPicture_ = true;
      std::printf("streams out of sync\n");
    }
  }
}
