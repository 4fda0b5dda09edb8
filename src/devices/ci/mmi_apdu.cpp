/*
 * Reads and writes the tag-length-body objects of the module menu link, and builds the objects the
 * receiver sends. apduRead and apduAppend handle the framing. The parsers walk a menu or list body
 * through readText, which joins text_more pieces into one text. The builders wrap small bodies
 * through apduMake.
 */
#include "devices/ci/mmi_apdu.h"

namespace {

// The long form allows at most three length bytes, so a body length stays below 2^24 and fits
// int32_t.
constexpr int32_t kLengthBytesMax = 3;
constexpr int32_t kMmiChoicesMax = 255;  // 16 MiB: far beyond any object the link can carry

// Reads one text at *pos (a text_last, or text_more pieces ending in one) and moves *pos past it.
// A well-formed object of another kind is passed over and gives no text; a malformed one stops the
// walk (*pos at the end).
void readText(const uint8_t* data, int32_t size, int32_t* pos, MmiText* text) {
  text->present = false;
  text->bytes.clear();
  while (*pos < size) {
    ApduView v;
    if (!apduRead(data + *pos, size - *pos, &v)) {
      *pos = size;
      break;
    }
    *pos += v.size;
    // *pos has already moved past this object, so a non-text object ends the text and the caller's
    // next read starts after it.
    if (v.tag != kTagTextLast && v.tag != kTagTextMore) break;
    text->bytes.insert(text->bytes.end(), v.body, v.body + v.length);
    if (v.tag == kTagTextLast) {
      text->present = true;
      return;
    }
  }
  // Reached only without a text_last: pieces gathered from a text_more chain that was cut off are
  // discarded, so an absent text is always empty.
  text->bytes.clear();
}

}  // namespace

bool apduRead(const uint8_t* data, int32_t size, ApduView* out) {
  // Four bytes is the least an object can take: three tag bytes and a one-byte length.
  if (!data || size < 4) return false;
  const uint32_t tag = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
  int32_t pos = 3;
  int32_t length = data[pos++];
  // Long form: 0x82 0x01 0x2C gives n = 2 and length 0x012C = 300, read most significant byte
  // first; n of 0 or above 3 is refused.
  if (length & 0x80) {
    const int32_t n = length & 0x7F;
    if (n < 1 || n > kLengthBytesMax || pos + n > size) return false;
    length = 0;
    for (int32_t i = 0; i < n; i++) length = length << 8 | data[pos++];
  }
  // Compared as size - pos so that a large length cannot overflow a sum.
  if (length > size - pos) return false;
  *out = {tag, data + pos, length, pos + length};
  return true;
}

void apduAppend(MmiBuffer* out, uint32_t tag, const uint8_t* body, int32_t length) {
  if (length < 0) length = 0;
  out->push_back(uint8_t(tag >> 16));
  out->push_back(uint8_t(tag >> 8));
  out->push_back(uint8_t(tag));
  if (length < 0x80) {
    out->push_back(uint8_t(length));
  } else {
    // The shortest long form: 200 gives 0x81 0xC8, 300 gives 0x82 0x01 0x2C, and 70000 takes three
    // bytes.
    int32_t n = length > 0xFFFF ? 3 : length > 0xFF ? 2 : 1;
    out->push_back(uint8_t(0x80 + n));
    while (n-- > 0) out->push_back(uint8_t(length >> (8 * n)));
  }
  if (body) out->insert(out->end(), body, body + length);
}

MmiBuffer apduMake(uint32_t tag, const MmiBuffer& body) {
  MmiBuffer out;
  apduAppend(&out, tag, body.data(), int32_t(body.size()));
  return out;
}

bool mmiParseMenu(const uint8_t* body, int32_t length, MmiMenuParts* out) {
  if (!body || length < 1) return false;
  *out = MmiMenuParts();
  const int32_t count = body[0];
  int32_t pos = 1;
  readText(body, length, &pos, &out->title);
  readText(body, length, &pos, &out->subtitle);
  readText(body, length, &pos, &out->bottom);
  // 255: the choices run to the end of the object. The answer names a choice in one byte (1-255).
  for (int32_t i = 0; (count == 0xFF || i < count) && i < kMmiChoicesMax && pos < length; i++) {
    MmiText choice;
    readText(body, length, &pos, &choice);
    if (!choice.present) break;
    out->choices.push_back(std::move(choice.bytes));
  }
  return true;
}

bool mmiParseEnquiry(const uint8_t* body, int32_t length, MmiEnquiryParts* out) {
  if (!body || length < 2) return false;
  // Only bit 0 of the first byte is read as the blind flag; everything after the two leading bytes
  // is kept raw, not parsed as text objects.
  out->blind = body[0] & 0x01;
  out->answerLength = body[1];
  out->text.assign(body + 2, body + length);
  return true;
}

MmiBuffer mmiDisplayReply(const uint8_t* body, int32_t length) {
  constexpr uint8_t kSetMmiMode = 0x01, kHighLevel = 0x01, kModeAck = 0x01;
  constexpr uint8_t kUnknownCommand = 0xF0, kModeNotSupported = 0xF1;
  // For example {0x01, 0x02} asks set_mmi_mode with another mode and gets {0xF1}.
  if (!body || length < 1 || body[0] != kSetMmiMode) return apduMake(kTagDisplayReply, {kUnknownCommand});
  if (length >= 2 && body[1] == kHighLevel) return apduMake(kTagDisplayReply, {kModeAck, kHighLevel});
  return apduMake(kTagDisplayReply, {kModeNotSupported});
}

MmiBuffer mmiCloseObject() { return apduMake(kTagCloseMmi, {0x00}); }

MmiBuffer mmiEnterMenuObject() { return apduMake(kTagEnterMenu); }

MmiBuffer mmiMenuAnswerObject(uint8_t choiceRef) { return apduMake(kTagMenuAnsw, {choiceRef}); }

MmiBuffer mmiAnswerObject(const char* text, int32_t length) {
  // A null text gives body {0x00}; a non-null text of length 0 gives {0x01} with no bytes after
  // it.
  MmiBuffer body{uint8_t(text ? 0x01 : 0x00)};
  if (text && length > 0) body.insert(body.end(), text, text + length);
  return apduMake(kTagAnsw, body);
}
