// Event times and descriptors: texts in the DVB character tables, extended items, ratings, content
// nibbles, components, and lengths that run past what encloses them.
#include "broadcast/epg/event_descriptors.h"

#include <cstring>

#include "broadcast/epg/dvb_event.h"
#include "broadcast/epg/eit_events.h"
#include "broadcast/epg/epg_texts.h"
#include "broadcast/epg/pmt_pids.h"
#include "epg_fixture.h"

using eit::Bytes;

namespace {

// Plain copies of what decoding gives, with texts as UTF-8, so they can be checked after the event
// is freed.
struct Decoded {
  std::string title, text, extended, language;
  int genre = 0, age = 0, raw = 0, slots = 0;
};

// The extended text comes back as a new string and is freed with wstr_free; the event is freed
// with eventDelete. The fixture's pool checks catch anything left over. flags is passed only by
// the component test.
Decoded decodeLoop(const Bytes& loop, uint16_t* flags = nullptr) {
  Decoded d;
  DVBEventLong* e = eventLongNew();
  eventLongFromDescriptors(e, loop.data(), static_cast<int>(loop.size()), flags);
  d.title = utf8(e->title);
  d.text = utf8(e->shortText);
  char16_t* x = eventExtendedText(e);
  d.extended = utf8(x);
  wstr_free(x);
  d.language = e->language;
  d.genre = e->genre, d.age = e->minimumAge, d.raw = e->rawRating, d.slots = e->extendedSlots;
  eventDelete(e);
  return d;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class EventDescriptors : public EpgTest {};

}  // namespace

TEST_F(EventDescriptors, StartTimesAndDurations) {
  // The first two bytes are the day number and the last three are BCD hours, minutes and seconds;
  // 750516300 is the date in the comment in seconds since 1970.
  const uint8_t example[] = {0xC0, 0x79, 0x12, 0x45, 0x00};  // 1993-10-13 12:45:00
  EXPECT_EQ(eit_startTime(example), 750516300u);
  struct {
    uint8_t bcd[3];
    uint32_t seconds;
  } durations[] = {{{0x01, 0x45, 0x30}, 6330}, {{0x00, 0x00, 0x00}, 0}, {{0x23, 0x59, 0x59}, 86399}};
  for (const auto& c : durations) EXPECT_EQ(eit_duration(c.bcd), c.seconds);
  Bytes t = eit::utc(1700000000);
  EXPECT_EQ(eit_startTime(t.data()), 1700000000u);
}

TEST_F(EventDescriptors, TitlesAndTextsInTheCharacterTables) {
  struct {
    Bytes field;
    const char* expected;
  } cases[] = {
      {eit::text("News at Ten"), "News at Ten"},
      {{0x05, 'D', 0xF0, 'a'},
       "D\xC4\x9F"
       "a"},                                        // ISO 8859-9
      {{0x01, 0xB0, 0xB1}, "\xD0\x90\xD0\x91"},     // ISO 8859-5
      {{0x10, 0x00, 0x02, 0xB1}, "\xC4\x85"},       // three-byte selector, ISO 8859-2
      {{'C', 'a', 'f', 0xC2, 'e'}, "Caf\xC3\xA9"},  // default table, non-spacing acute
      {{'A', 0x0A, 'B'}, "A2B"},                    // control bytes read as '2'
      {{'5', 0x80}, "5\xE2\x82\xAC"},               // 0x80 is the euro sign
      {{'a', 0x8A, 'b'},
       "a\xC2\x8A"
       "b"},  // other C1 bytes pass through
      {{}, ""},
  };
  for (const auto& c : cases) {
    // The same bytes are used for title and text, so both must decode alike, and the language
    // comes from the descriptor.
    Decoded d = decodeLoop(eit::shortEvent(c.field, c.field, "fra"));
    EXPECT_EQ(d.title, c.expected);
    EXPECT_EQ(d.text, c.expected);
    EXPECT_EQ(d.language, "fra");
  }
}

TEST_F(EventDescriptors, OnlyTheFirstShortEventCounts) {
  // The first short event decides even with an empty title: the second one's title, text and
  // language are all ignored.
  Decoded d = decodeLoop(cat({eit::shortEvent({}, eit::text("first text"), "deu"),
                              eit::shortEvent(eit::text("Second"), eit::text("second text"), "eng")}));
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(d.text, "first text");
  EXPECT_EQ(d.language, "deu");
  DVBEvent* e = eventNew();
  // A new event's language is "qaa" until a descriptor sets one.
  EXPECT_STREQ(e->language, "qaa");
  Bytes two = cat({eit::shortEvent(eit::text("One"), {}), eit::shortEvent(eit::text("Two"), {})});
  eventTitleFromDescriptors(e, two.data(), static_cast<int>(two.size()));
  EXPECT_EQ(utf8(e->title), "One");
  eventDelete(e);
}

TEST_F(EventDescriptors, ExtendedTextItemsAndSlots) {
  // The second item's value uses the table selected by 0x05, the same one as in the character
  // table test, so it decodes to the same letter.
  auto items = std::vector<std::pair<Bytes, Bytes>>{{eit::text("Director"), eit::text("Ann Lee")},
                                                    {eit::text("Year"), {0x05, 0xF0}}};
  struct {
    Bytes loop;
    const char* extended;
    int slots;
  } cases[] = {
      // items: description ": " item "\n", then the text; slots in descriptor order
      {cat({eit::extendedEvent(1, 1, {}, eit::text(" Rest.")), eit::extendedEvent(0, 1, items, eit::text("More."))}),
       "Director: Ann Lee\nYear: \xC4\x9F\nMore. Rest.", 3},
      // a slot already filled keeps its first text
      {cat({eit::extendedEvent(0, 0, {}, eit::text("A")), eit::extendedEvent(0, 0, {}, eit::text("B"))}), "A", 2},
      // numbers past the slots the first descriptor made are ignored, the spare slot is used
      {cat({eit::extendedEvent(0, 0, {}, eit::text("A")), eit::extendedEvent(5, 7, {}, eit::text("X")),
            eit::extendedEvent(1, 0, {}, eit::text("B")), eit::extendedEvent(15, 15, {}, eit::text("Y"))}),
       "AB", 2},
      // an item list longer than the descriptor is cut at its end
      {eit::descriptor(0x4E, {0x00, 'e', 'n', 'g', 200, 3, 'a', 'b', 'c', 9, 'x'}), "abc: x\n", 2},
  };
  for (const auto& c : cases) {
    Decoded d = decodeLoop(c.loop);
    EXPECT_EQ(d.extended, c.extended);
    EXPECT_EQ(d.slots, c.slots);
  }
}

TEST_F(EventDescriptors, RatingsAndContent) {
  struct {
    uint8_t rating;
    int age;
  } ratings[] = {{0x00, 0}, {0x01, 4}, {0x0F, 18}, {0x10, 19}, {0x11, 0}, {0xFF, 0}};
  for (const auto& r : ratings) {
    // For 0x01 to 0x10 the age is the rating plus 3, so 0x0F gives 18; 0x00 and 0x11 and above
    // give 0. The raw byte is kept in every case.
    Decoded d = decodeLoop(cat({eit::rating(r.rating), eit::rating(0x05, "FRA")}));  // the first entry counts
    EXPECT_EQ(d.age, r.age) << int(r.rating);
    EXPECT_EQ(d.raw, r.rating);
  }
  // The genre is the content byte's high nibble: 0x23 gives 2 and 0xB3 gives 0xB.
  EXPECT_EQ(decodeLoop(eit::content(0x23)).genre, 2);
  EXPECT_EQ(decodeLoop(eit::content(0xB3)).genre, 0xB);
  EXPECT_STREQ(genreText(0x23), "documentary");
  EXPECT_STREQ(genreText(0xA6), "advertizement/shopping");
  EXPECT_STREQ(genreText(0x52), "entertainment programmes for 6 to14");
  EXPECT_STREQ(genreText(0x19), "");
  EXPECT_STREQ(genreText(0xB4), "");
  int named = 0;
  // genreText takes the whole byte; of the 256 values, 79 have a text, and 0x19 and 0xB4 are among
  // those without one.
  for (int c = 0; c < 256; ++c) named += genreText(c)[0] != 0;
  EXPECT_EQ(named, 79);
  EXPECT_STREQ(streamTypeText(0x02),
               "ITU-T Rec. H.262 | ISO/IEC 13818-2 Video or ISO/IEC 11172-2 constrained parameter video stream");
  EXPECT_STREQ(streamTypeText(0x0E), "ISO/IEC 13818-1 auxiliary");
  EXPECT_STREQ(streamTypeText(0x1B), "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved");
  EXPECT_STREQ(streamTypeText(0x80), "User Private");
}

TEST_F(EventDescriptors, ComponentsSetTheChannelFlags) {
  struct {
    uint16_t before;
    uint8_t content, type;
    uint16_t after;
  } cases[] = {
      {0x40, 1, 1, 0x00}, {0x40, 1, 5, 0x00}, {0x40, 1, 13, 0x00}, {0x00, 1, 3, 0x40},   {0x00, 1, 0x10, 0x40},
      {0x00, 1, 0, 0x40}, {0x40, 5, 1, 0x00}, {0x00, 5, 3, 0x40},  {0x00, 2, 2, 0x20},   {0x00, 2, 4, 0x20},
      {0x20, 2, 3, 0x00}, {0x20, 6, 1, 0x00}, {0x61, 3, 1, 0x61},  {0x100, 2, 2, 0x120},
  };
  for (const auto& c : cases) {
    uint16_t flags = c.before;
    decodeLoop(eit::component(c.content, c.type), &flags);
    EXPECT_EQ(flags, c.after) << int(c.content) << "/" << int(c.type);
  }
}

TEST_F(EventDescriptors, LengthsStayInsideWhatEnclosesThem) {
  // A name longer than its descriptor is cut there; the text after it is then empty.
  Decoded d = decodeLoop(eit::descriptor(0x4D, {'e', 'n', 'g', 40, 'a', 'b', 'c'}));
  EXPECT_EQ(d.title, "abc");
  EXPECT_EQ(d.text, "");
  // A descriptor running past its loop ends the walk: the genre after a good title is not read.
  Bytes loop = cat({eit::shortEvent(eit::text("Ok"), {}), Bytes{0x54, 9, 0x23}});
  d = decodeLoop(loop);
  EXPECT_EQ(d.title, "Ok");
  EXPECT_EQ(d.genre, 0);
  // Descriptors too short for their fields are passed over.
  d = decodeLoop(cat({eit::descriptor(0x55, {'G', 'B'}), eit::descriptor(0x54, {}), eit::descriptor(0x4D, {'e'}),
                      eit::descriptor(0x4E, {0x00})}));
  EXPECT_EQ(d.age + d.genre + d.slots, 0);
  EXPECT_EQ(d.title, "");

  // An event's loop length past the section is cut at the section; a section held shorter than its
  // header says is read as far as it is held.
  eit::Event e{7, 1000, 60, eit::shortEvent(eit::text("Cut"), {})};
  Bytes ev = eit::eventBytes(e);
  // Bytes 10 and 11 of the event hold the 12-bit descriptor loop length, which is set to 4095
  // here.
  ev[10] |= 0x0F, ev[11] = 0xFF;
  Bytes s = eit::sectionOf({}, ev);
  int seen = eit_forEachEvent(s.data(), static_cast<int>(s.size()), [&](const EitEvent& x) {
    EXPECT_EQ(x.eventId, 7);
    // The loop is cut to what the section holds: its size less the 14-byte section header, the
    // 12-byte event header and the 4-byte CRC.
    EXPECT_EQ(x.descriptorsLength, static_cast<int>(s.size()) - 14 - 12 - 4);
  });
  EXPECT_EQ(seen, 1);
  Bytes two = eit::section({}, {e, eit::Event{8, 2000, 60}});
  EXPECT_EQ(eit_forEachEvent(two.data(), static_cast<int>(two.size()), [](const EitEvent&) {}), 2);
  // With 30 bytes only the first event's header fits. 20 bytes hold no whole event, and 2 bytes
  // not even the section header.
  EXPECT_EQ(eit_forEachEvent(two.data(), 14 + 12 + 4, [](const EitEvent&) {}), 1);
  EXPECT_EQ(eit_forEachEvent(two.data(), 20, [](const EitEvent&) {}), 0);
  EXPECT_EQ(eit_forEachEvent(two.data(), 2, [](const EitEvent&) {}), 0);
}

TEST_F(EventDescriptors, EventOperations) {
  DVBEvent* a = eventNew();
  DVBEvent* b = eventNew();
  a->start = 1000, a->duration = 60, a->channel = 2, a->eventId = 9;
  a->title = dvbtext_decodeField(reinterpret_cast<const uint8_t*>("Film"), 4);
  // An event covers start up to, but not including, start+duration: 1000 to 1059 here.
  EXPECT_TRUE(eventContains(a, 1000));
  EXPECT_TRUE(eventContains(a, 1059));
  EXPECT_FALSE(eventContains(a, 1060));
  EXPECT_FALSE(eventContains(a, 999));
  eventCopy(a, b);
  EXPECT_EQ(utf8(b->title), "Film");
  // The copy owns its own title string, not the same pointer as the original.
  EXPECT_NE(a->title, b->title);
  EXPECT_EQ(eventCompare(a, b), 0);
  b->eventId = 10;
  EXPECT_EQ(eventCompare(a, b), -1);
  b->channel = 1;
  // The channel is compared before the event id: b's lower channel orders it first although its id
  // is higher. A null event comes before any event.
  EXPECT_EQ(eventCompare(a, b), 1);
  EXPECT_EQ(eventCompare(nullptr, b), -1);
  setEventEnd(b, 1300);
  EXPECT_EQ(eventEnd(b), 1300u);
  b->untimed = 1;
  EXPECT_FALSE(eventContains(b, 1100));
  eventDelete(a);
  eventDelete(b);
}

TEST_F(EventDescriptors, PmtStreamPids) {
  auto stream = [](uint8_t type, uint16_t pid, const Bytes& descriptors) {
    // A stream entry is type, PID with the three reserved bits set, then the info length, of which
    // only the low byte is used.
    Bytes b = {type, uint8_t(0xE0 | pid >> 8), uint8_t(pid), uint8_t(0xF0), uint8_t(descriptors.size())};
    b.insert(b.end(), descriptors.begin(), descriptors.end());
    return b;
  };
  auto pmt = [](const Bytes& streams) {
    Bytes body = {0xE1, 0x00, 0xF0, 0x00};
    body.insert(body.end(), streams.begin(), streams.end());
    Bytes s = {0x02, 0xB0, 0, 0x00, 0x01, 0xC1, 0, 0};
    s.insert(s.end(), body.begin(), body.end());
    // section_length counts from after byte 2 to the end, including the 4 CRC bytes still to be
    // appended, which are added high byte first.
    s[2] = static_cast<uint8_t>(s.size() - 3 + 4);
    uint32_t crc = section_crc32(s.data(), s.size());
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
    return s;
  };
  Bytes lang = eit::descriptor(0x0A, {'d', 'e', 'u', 0});
  Bytes s = pmt(cat({stream(0x06, 0x30, {}), stream(0x03, 0x101, {}), stream(0x02, 0x100, {}),
                     stream(0x04, 0x102, lang), stream(0x01, 0x200, {})}));
  int n = static_cast<int>(s.size());
  EXPECT_EQ(firstVideoPid(s.data(), n), 0x100);
  // The PID comes from the one audio stream whose language descriptor matches; without a match, as
  // for "fra", the first audio stream 0x101 is returned.
  EXPECT_EQ(audioPidForLanguage(s.data(), n, "deu"), 0x102);
  EXPECT_EQ(audioPidForLanguage(s.data(), n, "fra"), 0x101);
  Bytes none = pmt(stream(0x06, 0x30, {}));
  EXPECT_EQ(firstVideoPid(none.data(), static_cast<int>(none.size())), kNoPid);
  EXPECT_EQ(audioPidForLanguage(none.data(), static_cast<int>(none.size()), "eng"), kNoPid);
  // A stream loop length past the section ends at the section.
  s[s.size() - 5 - 4 - 2] = 0xFF;
  EXPECT_EQ(firstVideoPid(s.data(), n), 0x100);
}
