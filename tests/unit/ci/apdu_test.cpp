// The objects of a module's menus: the length field read and written as the standard codes it,
// menu, list and enquiry bodies with their texts, and the replies the receiver sends; malformed
// objects are refused, never read past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/ci/mmi_apdu.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in order into one object, so a header and a body of any size can be written side
// by side.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A body of n bytes whose only property that matters is its length.
Bytes filled(size_t n) { return Bytes(n, 'x'); }
// A complete text object, written by apduAppend itself, so the menu cases rely on the same length
// field that LengthFieldsAndBounds checks.
Bytes text(const std::string& s) {
  MmiBuffer b;
  apduAppend(&b, kTagTextLast, reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
  return {b.begin(), b.end()};
}
// A text piece that a later piece continues; mmiParseMenu joins such pieces up to the closing
// kTagTextLast.
Bytes more(const std::string& s) {
  MmiBuffer b;
  apduAppend(&b, kTagTextMore, reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
  return {b.begin(), b.end()};
}
std::string str(const MmiBuffer& b) { return {b.begin(), b.end()}; }
Bytes bytes(const MmiBuffer& b) { return {b.begin(), b.end()}; }

// size is the whole object (tag, length field and body) and length is the body alone. In "0x81
// 0x80" there are 3 tag bytes, then 0x81 announcing one length byte, then 0x80 = 128, so size = 3
// + 2 + 128 = 133. Trailing bytes are not counted: "bytes beyond the object" has size 4, not 7.
// Every refused case lacks bytes that its header promises or uses a length field wider than three
// bytes.
TEST(MmiObjects, LengthFieldsAndBounds) {
  struct Case {
    const char* what;
    Bytes object;
    bool ok;
    int32_t length, size;
  } cases[] = {
      {"short form", {0x9F, 0x88, 0x00, 0x01, 0x00}, true, 1, 5},
      {"0x7F", cat({{0x9F, 0x88, 0x03, 0x7F}, filled(127)}), true, 127, 131},
      {"0x81 0x80", cat({{0x9F, 0x88, 0x03, 0x81, 0x80}, filled(128)}), true, 128, 133},
      {"0x82 0x01 0x00", cat({{0x9F, 0x88, 0x03, 0x82, 0x01, 0x00}, filled(256)}), true, 256, 262},
      {"bytes beyond the object stay unread", cat({{0x9F, 0x80, 0x22, 0x00}, filled(3)}), true, 0, 4},
      {"body shorter than its length", cat({{0x9F, 0x88, 0x03, 0x81, 0x80}, filled(127)}), false, 0, 0},
      {"length bytes cut off", {0x9F, 0x88, 0x03, 0x82, 0x01}, false, 0, 0},
      {"no length bytes", {0x9F, 0x88, 0x03, 0x80}, false, 0, 0},
      {"four length bytes", cat({{0x9F, 0x88, 0x03, 0x84, 0, 0, 0, 1}, filled(1)}), false, 0, 0},
      {"huge length", {0x9F, 0x88, 0x03, 0x83, 0xFF, 0xFF, 0xFF}, false, 0, 0},
      {"tag only", {0x9F, 0x88, 0x03}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An exact copy, so a read past the object is caught by the sanitizer.
    Bytes exact = c.object;
    ApduView v;
    // An ASSERT here ends the whole test at the first case that fails, and SCOPED_TRACE names that
    // case.
    ASSERT_EQ(apduRead(exact.data(), int32_t(exact.size()), &v), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(v.length, c.length);
    EXPECT_EQ(v.size, c.size);
    // The body is a pointer into the caller's buffer, just past the header, so the header size is
    // size minus length; for 256 bytes that is 262 − 256 = 6.
    EXPECT_EQ(v.body, exact.data() + (c.size - c.length));
  }
  // Written with the shortest length field, and read back.
  for (int32_t length : {0, 127, 128, 255, 256, 1000, 70000}) {
    MmiBuffer out;
    Bytes body = filled(size_t(length));
    apduAppend(&out, kTagTextLast, body.data(), length);
    ApduView v;
    ASSERT_TRUE(apduRead(out.data(), int32_t(out.size()), &v)) << length;
    EXPECT_EQ(v.tag, uint32_t(kTagTextLast));
    EXPECT_EQ(v.length, length);
    EXPECT_EQ(v.size, int32_t(out.size()));
    // out[3] is the first byte after the three tag bytes. In the short form it is the length
    // itself, otherwise the marker that gives the number of length bytes.
    EXPECT_EQ(out[3], length < 0x80 ? length : length < 0x100 ? 0x81 : length < 0x10000 ? 0x82 : 0x83);
  }
}

// The first body byte is the choice count. Count 255, or a count above the texts present, reads
// choices to the end; a smaller count stops early. A slot holding something other than a text is
// left absent and reading goes on, while a text that runs past the object ends the reading. The
// only body refused is an empty one.
TEST(MmiObjects, MenuBodies) {
  struct Case {
    const char* what;
    Bytes body;
    bool ok;
    std::vector<std::string> heads;  // title, subtitle, bottom; "-" for none
    std::vector<std::string> choices;
  } cases[] = {
      {"three choices",
       cat({{3}, text("Main"), text("Sub"), text("Bottom"), text("A"), text("B"), text("C")}),
       true,
       {"Main", "Sub", "Bottom"},
       {"A", "B", "C"}},
      {"empty texts", cat({{1}, text(""), text(""), text(""), text("A")}), true, {"", "", ""}, {"A"}},
      {"count 255: to the end",
       cat({{0xFF}, text("T"), text("S"), text("B"), text("1"), text("2")}),
       true,
       {"T", "S", "B"},
       {"1", "2"}},
      {"count above what is there",
       cat({{5}, text("T"), text("S"), text("B"), text("1")}),
       true,
       {"T", "S", "B"},
       {"1"}},
      {"fewer choices than there are",
       cat({{1}, text("T"), text("S"), text("B"), text("1"), text("2")}),
       true,
       {"T", "S", "B"},
       {"1"}},
      {"text_more pieces joined",
       cat({{1}, more("Con"), more("ditional "), text("access"), text(""), text(""), text("x")}),
       true,
       {"Conditional access", "", ""},
       {"x"}},
      {"another object in the title's place",
       cat({{1}, {0x9F, 0x88, 0x0B, 0x01, 0x02}, text("S"), text("B"), text("1")}),
       true,
       {"-", "S", "B"},
       {"1"}},
      {"a text running past the object",
       cat({{2}, text("T"), text("S"), text("B"), text("1"), {0x9F, 0x88, 0x03, 0x10, 'a'}}),
       true,
       {"T", "S", "B"},
       {"1"}},
      {"heads cut off", cat({{2}, text("T"), {0x9F, 0x88}}), true, {"T", "-", "-"}, {}},
      {"a chain without its last piece", cat({{0}, more("lost")}), true, {"-", "-", "-"}, {}},
      {"count only", {2}, true, {"-", "-", "-"}, {}},
      {"empty body", {}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes exact = c.body;
    MmiMenuParts parts;
    // An empty body is passed as a null pointer with size 0 rather than as data() of an empty
    // vector.
    ASSERT_EQ(mmiParseMenu(exact.empty() ? nullptr : exact.data(), int32_t(exact.size()), &parts), c.ok);
    if (!c.ok) continue;
    const MmiText* heads[] = {&parts.title, &parts.subtitle, &parts.bottom};
    // "-" stands for a text that is absent; "" is a text that is present but empty.
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(heads[i]->present ? str(heads[i]->bytes) : "-", c.heads[i]) << i;
    std::vector<std::string> choices;
    for (const MmiBuffer& b : parts.choices) choices.push_back(str(b));
    EXPECT_EQ(choices, c.choices);
  }
}

// An enquiry body is a blind flag, the answer length and then the prompt. Two bytes is the least
// accepted, since one byte is refused below.
TEST(MmiObjects, EnquiriesRepliesAndAnswers) {
  MmiEnquiryParts e;
  const Bytes enq = {0x01, 4, 'P', 'I', 'N'};
  ASSERT_TRUE(mmiParseEnquiry(enq.data(), int32_t(enq.size()), &e));
  EXPECT_TRUE(e.blind);
  EXPECT_EQ(e.answerLength, 4);
  EXPECT_EQ(str(e.text), "PIN");
  const Bytes open = {0x00, 0};
  ASSERT_TRUE(mmiParseEnquiry(open.data(), 2, &e));
  EXPECT_FALSE(e.blind);
  EXPECT_EQ(str(e.text), "");
  EXPECT_FALSE(mmiParseEnquiry(open.data(), 1, &e));

  // control is the body of a display-control object and reply is the whole object sent back. A
  // control without its mode byte gets the same reply as an unsupported mode, and an empty control
  // the same reply as an unknown command.
  struct Reply {
    Bytes control, reply;
  } replies[] = {
      {{0x01, 0x01}, {0x9F, 0x88, 0x02, 0x02, 0x01, 0x01}},  // high-level MMI acknowledged
      {{0x01, 0x02}, {0x9F, 0x88, 0x02, 0x01, 0xF1}},        // another mode: not supported
      {{0x01}, {0x9F, 0x88, 0x02, 0x01, 0xF1}},
      {{0x02, 0x01}, {0x9F, 0x88, 0x02, 0x01, 0xF0}},  // another command: unknown
      {{}, {0x9F, 0x88, 0x02, 0x01, 0xF0}},
  };
  for (const Reply& r : replies)
    EXPECT_EQ(bytes(mmiDisplayReply(r.control.empty() ? nullptr : r.control.data(), int32_t(r.control.size()))),
              r.reply);

  EXPECT_EQ(bytes(mmiCloseObject()), (Bytes{0x9F, 0x88, 0x00, 0x01, 0x00}));
  EXPECT_EQ(bytes(mmiEnterMenuObject()), (Bytes{0x9F, 0x80, 0x22, 0x00}));
  EXPECT_EQ(bytes(mmiMenuAnswerObject(2)), (Bytes{0x9F, 0x88, 0x0B, 0x01, 0x02}));
  // An answer carries a leading 0x01 before its text, so "1234" gives length 5; a null answer
  // gives the single byte 0x00 and no text.
  EXPECT_EQ(bytes(mmiAnswerObject("1234", 4)), (Bytes{0x9F, 0x88, 0x08, 0x05, 0x01, '1', '2', '3', '4'}));
  EXPECT_EQ(bytes(mmiAnswerObject(nullptr, 0)), (Bytes{0x9F, 0x88, 0x08, 0x01, 0x00}));
}

}  // namespace
