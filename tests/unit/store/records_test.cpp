// Record layouts: every kind written, read back and written again gives the same bytes; the layouts
// hold their fields where they belong; bad bytes never read past the end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "store/channels/codecs.h"
#include "store_fixture.h"

namespace {

// Reads four bytes at at as a little-endian unsigned value, lowest byte first. Each char goes
// through uint8_t so a byte such as 0x81 adds 0x81, not a sign-extended value; bytes 34 12 00 00
// give 0x1234. There is no bounds check, so at + 4 must not pass the string's size.
uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
  return v;
}
// Two-byte counterpart of le32, with the same byte order and cast, and the same need for at + 2 to
// stay within the string.
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Runs a reader over the whole string and, when asked, reports how far it advanced through
// in.offset(). The round-trip test also passes every proper prefix through here, so a reader has
// to stop inside the given range.
Object* readBytes(RecordReader reader, const std::string& bytes, int64_t* consumed = nullptr) {
  auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  RecordIn in(p, p + bytes.size());
  Object* o = reader(in);
  if (consumed) *consumed = in.offset();
  return o;
}

// Records with every field off its default.
Object* fullSatellite() {
  // The layout test finds the id, the position -3000 and both LNB ids at offsets 4, 12, 28 and 32.
  auto* s = makeSatellite(192, -3000, 0x00001, 0x10001);
  s->motorAngle = 1234;
  s->setting20 = 7;
  s->setting24 = -8;
  s->setting36 = 9;
  s->inUse = -1;
  // Seven UTF-16 units, one outside ASCII, so the written size is 44 + 2 + 2 * 7 and the byte-wise
  // round trip covers a non-ASCII unit.
  s->name = u"Astra \u00e9";
  return s;
}
Object* fullTransport() {
  // Each packed field gets a value the layout test can pick out of the word at offset 16: symbol
  // rate 22000 in the low 16 bits, FEC 32 in bits 16-23, code 5 in bits 29-31.
  auto* t = makeTransport(1001, 192, 12604, 3);
  t->networkId = 0xFF01;
  t->transportStreamId = 0x0A03;
  t->symbolRate = 22000;
  t->fec = 32;
  t->flagA = t->flagB = t->rediscovered = true;
  t->code = 5;
  return t;
}
Object* fullLnb() {
  // The table below gives the LNB record a fixed 400 bytes; the values are chosen so the layout
  // test can find them at known offsets.
  auto* l = recordNew<LNB>(0x10002);
  l->creation = 1;
  l->type = 0;
  l->lowOscillator = 5150;
  l->tone = 22;
  l->positioner = 2;
  // positions[0] = 100 lands at offset 44, which the layout test reads as the first motor
  // position.
  for (int i = 0; i < 64; ++i) l->positions[i] = 100 + i;
  l->usalsOffset = -12;
  l->limitWest = -300;
  l->switchParameter[2] = 3;
  l->singleCable = 1;
  l->userBandCount = 4;
  // The layout test finds 1400 at 348 + 28: user bands are 4-byte entries from offset 348, so
  // index 7 sits 7 * 4 = 28 bytes in.
  l->userBands[7] = 1400;
  l->inputUserBand[2] = 0;
  l->inputSingleCableMode[0] = 1;
  l->reserved[1] = 0x12;
  // settings388 entries are 4 bytes wide from offset 388, so index 2 is read at 388 + 8 = 396.
  l->settings388[2] = 77;
  return l;
}
Object* fullChannel() {
  // The 19-unit name and two 8-byte audio tracks give 36 + 2 + 38 + 16 = 92 bytes.
  auto* c = makeChannel(70000, 1001, 12, u"Erstes Testprogramm", true);
  c->pcrPid = 0x101;
  c->videoPid = 0x102;
  c->teletextPid = 0x103;
  c->subtitlePid = 0x104;
  c->subtitleComposition = 5;
  c->subtitleAncillary = 6;
  c->serviceId = 0x0101;
  // 0x05 sets bits 0 and 2, stored in the top byte of the flag word at offset 24.
  c->favourites = 0x05;
  c->flag0 = c->scrambled = c->skip = true;
  c->serviceFlags = 0xABC;
  c->originalNetworkId = 0xFF01;
  c->originalTransportStreamId = 0x0A01;
  c->originalServiceId = 0x0101;
  // Each track takes 8 bytes after the name: the language in the first four, the PID from the
  // fifth, and the middle value in byte 6, where the layout test finds 0x81 for the second track.
  c->audio.push_back({0x102, 0, "deu"});
  c->audio.push_back({0x103, 0x81, "eng"});
  return c;
}
Object* fullFavourite() {
  // A five-unit name gives 12 + 2 + 2 * 5 = 24 bytes, the record size the repository tests count
  // on.
  auto* f = recordNew<Favourite>(3);
  f->name = u"Sport";
  return f;
}
Object* fullNetwork() {
  // A fixed 72-byte layout; networkRead checks the stored id, since changing byte 4 to 2 makes it
  // refuse the record.
  auto* n = recordNew<Network>(1);
  n->address = 0xC0A80002;
  n->netmask = 0xFFFFFF00;
  n->gateway = 0xC0A80001;
  n->dns1 = 1;
  n->dns2 = 2;
  n->value28 = 3;
  n->value32 = 4;
  n->value36 = 6;
  for (int i = 0; i < 8; ++i) n->hardwareAddress[i] = static_cast<uint8_t>(0x10 + i);
  n->mode = 2;
  n->words[0] = 5;
  n->words[3] = 9;
  return n;
}
Object* fullCalendarEntry() {
  // The seven-unit text gives 24 + 2 + 2 * 7 = 40 bytes.
  auto* c = recordNew<CalendarEntry>(66000);
  c->text = u"Dentist";
  c->value = 1;
  c->dayKey = 20260312;
  c->value2 = 3;
  return c;
}

// One row of the round-trip table: a builder of a fully set record, the kind's reader and writer,
// and the exact byte count the writer must produce. Kinds with text count a fixed part, a 2-byte
// unit count and 2 bytes per UTF-16 unit.
struct KindCase {
  const char* name;
  std::function<Object*()> make;
  RecordReader reader;
  RecordWriter writer;
  size_t size;  // bytes of the record as made
};

// Writers return 1 on success; the check does not stop the test, so a failed write still returns
// whatever bytes were produced.
std::string write(RecordWriter writer, const Object* o) {
  RecordOut out;
  EXPECT_EQ(writer(out, o), 1);
  return std::string(out.data().begin(), out.data().end());
}

}  // namespace

TEST(RecordLayouts, EveryKindRoundTripsByteForByte) {
  const KindCase cases[] = {
      {"Satellite", fullSatellite, satelliteRead, satelliteWrite, 44 + 2 + 2 * 7},
      {"Transport", fullTransport, transportRead, transportWrite, 20},
      {"LNB", fullLnb, lnbRead, lnbWrite, 400},
      {"Channel", fullChannel, channelRead, channelWrite, 36 + 2 + 2 * 19 + 2 * 8},
      {"Favourite", fullFavourite, favouriteRead, favouriteWrite, 12 + 2 + 2 * 5},
      {"Network", fullNetwork, networkRead, networkWrite, 72},
      {"CalendarEntry", fullCalendarEntry, calendarEntryRead, calendarEntryWrite, 24 + 2 + 2 * 7},
  };
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Writing the read-back record again and comparing bytes is what catches a field that the
    // reader drops or puts in the wrong place.
    Object* original = k.make();
    std::string bytes = write(k.writer, original);
    EXPECT_EQ(bytes.size(), k.size);
    int64_t consumed = 0;
    Object* back = readBytes(k.reader, bytes, &consumed);
    ASSERT_NE(back, nullptr);
    // The reader must consume exactly the written length, or records that follow in a file would
    // be read out of step.
    EXPECT_EQ(consumed, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(back->serial, original->serial);
    EXPECT_EQ(back->classId, original->classId);
    EXPECT_EQ(write(k.writer, back), bytes);
    // Every proper prefix is refused without reading past it.
    for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_EQ(readBytes(k.reader, bytes.substr(0, cut)), nullptr);
    object_delete(original);
    object_delete(back);
  }
}

TEST(RecordLayouts, FieldsSitWhereTheFilesExpectThem) {
  Object* s = fullSatellite();
  std::string sat = write(satelliteWrite, s);
  // Offset 2 holds 44, the same offset at which the name's unit count (7) follows, with the first
  // unit 'A' at 46.
  EXPECT_EQ(le16(sat, 0), 12);
  EXPECT_EQ(le16(sat, 2), 44);
  EXPECT_EQ(le32(sat, 4), 192u);
  EXPECT_EQ(le32(sat, 8), 0u);  // the name pointer
  EXPECT_EQ(static_cast<int32_t>(le32(sat, 12)), -3000);
  EXPECT_EQ(le32(sat, 28), 0x00001u);
  EXPECT_EQ(le32(sat, 32), 0x10001u);
  EXPECT_EQ(le16(sat, 36), 9);
  EXPECT_EQ(static_cast<int32_t>(le32(sat, 40)), -1);
  EXPECT_EQ(le16(sat, 44), 7);
  EXPECT_EQ(le16(sat, 46), u'A');

  Object* c = fullChannel();
  std::string ch = write(channelWrite, c);
  EXPECT_EQ(le32(ch, 0), 70000u);
  EXPECT_EQ(le32(ch, 4), 1001u);
  EXPECT_EQ(le16(ch, 8), 0x101);
  // The channel number 12 sits at offset 20 and the service id at 22.
  EXPECT_EQ(le16(ch, 20), 12);
  EXPECT_EQ(le16(ch, 22), 0x0101);
  // The flag word at 24 packs four booleans in bits 0-3, service flags in 4-15, the track count
  // (2) in 16-23 and favourite groups in 24-31.
  uint32_t flags = le32(ch, 24);
  EXPECT_EQ(flags & 0xF, 0xFu);  // flag 0, scrambled, skip, radio
  EXPECT_EQ(flags >> 4 & 0xFFF, 0xABCu);
  EXPECT_EQ(flags >> 16 & 0xFF, 2u);
  EXPECT_EQ(flags >> 24, 0x05u);  // groups 1 and 3
  EXPECT_EQ(le16(ch, 28), 0xFF01);
  EXPECT_EQ(le16(ch, 34), 0);
  // Tracks start after the 36-byte fixed part, the 2-byte unit count and the 19-unit name: 36 + 2
  // + 38 = 76.
  size_t tracks = 36 + 2 + 2 * 19;
  EXPECT_EQ(ch.substr(tracks, 4), std::string("deu\0", 4));
  EXPECT_EQ(le16(ch, tracks + 4), 0x102);
  EXPECT_EQ(static_cast<uint8_t>(ch[tracks + 8 + 6]), 0x81);

  Object* t = fullTransport();
  std::string tr = write(transportWrite, t);
  uint32_t word = le32(tr, 16);
  EXPECT_EQ(word & 0xFFFF, 22000u);
  EXPECT_EQ(word >> 16 & 0xFF, 32u);
  EXPECT_EQ(word >> 25 & 3, 3u);
  EXPECT_EQ(word >> 29, 5u);

  Object* l = fullLnb();
  std::string lnb = write(lnbWrite, l);
  EXPECT_EQ(le32(lnb, 44), 100u);  // motor position 1
  // usalsOffset is a signed 16-bit field at offset 302, so -12 is stored as 0xFFF4 and needs the
  // cast.
  EXPECT_EQ(static_cast<int16_t>(le16(lnb, 302)), -12);
  EXPECT_EQ(le32(lnb, 348 + 28), 1400u);
  EXPECT_EQ(static_cast<uint8_t>(lnb[382]), 0);
  EXPECT_EQ(static_cast<uint8_t>(lnb[387]), 0x12);
  EXPECT_EQ(le32(lnb, 396), 77u);
  for (Object* o : {s, c, t, l}) object_delete(o);
}

TEST(RecordLayouts, StoredQuirksReadAsTheyShould) {
  // A western position stored as 360 degrees minus the position.
  auto* s = makeSatellite(5, 27000);
  Object* back = readBytes(satelliteRead, write(satelliteWrite, s));
  // Stored 27000 reads back as 27000 - 36000 = -9000.
  EXPECT_EQ(static_cast<Satellite*>(back)->position, -9000);
  object_delete(back);
  // A damaged position is brought into one turn once, and then stays put.
  for (int32_t stored : {100000, -30000, -18000}) {
    s->position = stored;
    back = readBytes(satelliteRead, write(satelliteWrite, s));
    int32_t once = static_cast<Satellite*>(back)->position;
    EXPECT_TRUE(once >= -18000 && once <= 18000) << stored;
    Object* again = readBytes(satelliteRead, write(satelliteWrite, back));
    EXPECT_EQ(static_cast<Satellite*>(again)->position, once);
    object_delete(back);
    object_delete(again);
  }
  object_delete(s);

  // Automatic FEC does not fit the packed byte: it is stored as 0xFF and read back as automatic.
  auto* t = makeTransport(9, 192, 11000);
  t->fec = kFecAutomatic;
  std::string tr = write(transportWrite, t);
  EXPECT_EQ(le32(tr, 16) >> 16 & 0xFF, 0xFFu);
  back = readBytes(transportRead, tr);
  EXPECT_EQ(static_cast<Transport*>(back)->fec, kFecAutomatic);
  object_delete(back);

  // Version 0: polarisation in bits 24-26, code in 28-31, no flag A.
  std::string v0 = tr.substr(0, 16);
  // The bytes form 0x5A04002A little-endian: low 16 bits 0x002A = 42, bits 16-23 = 4, and the top
  // byte 0x5A = 0101 1010 gives polarisation 010 = 2 in bits 24-26, bit 27 set for flagB and 0101
  // = 5 in bits 28-31.
  for (uint32_t b : {0x2Au, 0x00u, 0x04u, 0x5Au})
    v0.push_back(static_cast<char>(b));  // sr 42, fec 4, pol 2 + flagB, code 5
  back = readBytes(transportReadV0, v0);
  ASSERT_NE(back, nullptr);
  auto* t0 = static_cast<Transport*>(back);
  EXPECT_EQ(t0->symbolRate, 42);
  EXPECT_EQ(t0->fec, 4);
  EXPECT_EQ(t0->polarisation, 2);
  EXPECT_TRUE(t0->flagB);
  EXPECT_EQ(t0->code, 5);
  object_delete(back);
  object_delete(t);

  // A version-0 channel has no broadcast ids; the first-assigned number follows the stored one.
  Object* c = fullChannel();
  std::string ch = write(channelWrite, c);
  // Drops bytes 28-35, which start with the original network id, so the name's unit count follows
  // the flag word directly as in version 0.
  std::string chV0 = ch.substr(0, 28) + ch.substr(36);
  back = readBytes(channelReadV0, chV0);
  ASSERT_NE(back, nullptr);
  auto* c0 = static_cast<Channel*>(back);
  EXPECT_EQ(c0->originalNetworkId, 0);
  EXPECT_EQ(c0->originalServiceId, 0);
  EXPECT_EQ(c0->firstNumber, 12);
  EXPECT_EQ(c0->audio.size(), 2u);
  object_delete(back);
  object_delete(c);
}

TEST(RecordLayouts, ChannelWithMoreTracksThanKeptStaysInStep) {
  auto* c = makeChannel(80000, 1, 1, u"Many");
  std::string bytes = write(channelWrite, c);
  // Rewrite the track count as 40 and append 40 tracks, then a second channel.
  uint32_t flags = le32(bytes, 24) | 40u << 16;
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(flags >> (8 * i));
  // Each 8-byte track holds the language "fra", PID i as a little-endian 16-bit value, then bytes
  // 1 and 0.
  for (int i = 0; i < 40; ++i) bytes += std::string("fra\0", 4) + std::string{static_cast<char>(i), 0, 1, 0};
  auto* next = makeChannel(80001, 1, 2, u"Next");
  bytes += write(channelWrite, next);
  auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  RecordIn in(p, p + bytes.size());
  Object* first = channelRead(in);
  Object* second = channelRead(in);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Only the first 32 tracks (PIDs 0-31) are kept, yet the reader skips the other eight, so the
  // second channel starts at the right byte and the input ends exactly.
  EXPECT_EQ(static_cast<Channel*>(first)->audio.size(), 32u);
  EXPECT_EQ(static_cast<Channel*>(first)->audio[31].pid, 31);
  EXPECT_EQ(second->serial, 80001u);
  EXPECT_TRUE(in.atEnd());
  for (Object* o : {static_cast<Object*>(c), static_cast<Object*>(next), first, second}) object_delete(o);
}

TEST(RecordLayouts, ImageKindsRefuseAnotherClassAndTheNetworkAnotherId) {
  Object* f = fullFavourite();
  std::string bytes = write(favouriteWrite, f);
  // Byte 0 changed to 12, a class other than Favourite's, must be refused.
  bytes[0] = 12;
  EXPECT_EQ(readBytes(favouriteRead, bytes), nullptr);
  object_delete(f);
  Object* n = fullNetwork();
  bytes = write(networkWrite, n);
  bytes[4] = 2;
  EXPECT_EQ(readBytes(networkRead, bytes), nullptr);
  object_delete(n);
}
