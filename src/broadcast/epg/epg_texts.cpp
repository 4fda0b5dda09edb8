/*
 * Maps codes to English names. Genre content bytes are found by linear search in kGenres, whose
 * row count a static_assert pins at 79. Stream types 0x00 to 0x0E index kStreamTypes directly, and
 * higher or negative values fall into the reserved or user-private names. An unknown genre gives
 * an empty string, never null, so the result can be printed directly.
 */
#include "broadcast/epg/epg_texts.h"

namespace {

// code is the whole content byte, with the level-1 nibble high and level-2 low; for example 0x43
// is football/soccer within sports 0x40.
struct Genre {
  uint8_t code;
  const char* text;
};

const Genre kGenres[] = {
    {0x10, "movie/drama (general)"},
    {0x11, "detective/thriller"},
    {0x12, "adventure/western/war"},
    {0x13, "science fiction/fantasy/horror"},
    {0x14, "comedy"},
    {0x15, "soap/melodrama/folklore"},
    {0x16, "romance"},
    {0x17, "serious/classical/religious/historical movie/drama"},
    {0x18, "adult movie/drama"},
    {0x20, "news/current affairs (general)"},
    {0x21, "news/weather report"},
    {0x22, "news magazine"},
    {0x23, "documentary"},
    {0x24, "discussion/interview/debate"},
    {0x30, "show/game show (general)"},
    {0x31, "game show/quiz/contest"},
    {0x32, "variety show"},
    {0x33, "talk show"},
    {0x40, "sports (general)"},
    {0x41, "special events (Olympic Games, World Cup, etc.)"},
    {0x42, "sports magazines"},
    {0x43, "football/soccer"},
    {0x44, "tennis/squash"},
    {0x45, "team sports (excluding football)"},
    {0x46, "athletics"},
    {0x47, "motor sport"},
    {0x48, "water sport"},
    {0x49, "winter sports"},
    {0x4A, "equestrian"},
    {0x4B, "martial sports"},
    {0x50, "children's/youth programmes (general)"},
    {0x51, "pre-school children's programmes"},
    {0x52, "entertainment programmes for 6 to14"},
    {0x53, "entertainment programmes for 10 to 16"},
    {0x54, "informational/educational/school programmes"},
    {0x55, "cartoons/puppets"},
    {0x60, "music/ballet/dance (general)"},
    {0x61, "rock/pop"},
    {0x62, "serious music/classical music"},
    {0x63, "folk/traditional music"},
    {0x64, "jazz"},
    {0x65, "musical/opera"},
    {0x66, "ballet"},
    {0x70, "arts/culture (without music, general)"},
    {0x71, "performing arts"},
    {0x72, "fine arts"},
    {0x73, "religion"},
    {0x74, "popular culture/traditional arts"},
    {0x75, "literature"},
    {0x76, "film/cinema"},
    {0x77, "experimental film/video"},
    {0x78, "broadcasting/press"},
    {0x79, "new media"},
    {0x7A, "arts/culture magazines"},
    {0x7B, "fashion"},
    {0x80, "social/political issues/economics (general)"},
    {0x81, "magazines/reports/documentary"},
    {0x82, "economics/social advisory"},
    {0x83, "remarkable people"},
    {0x90, "education/science/factual topics (general)"},
    {0x91, "nature/animals/environment"},
    {0x92, "technology/natural sciences"},
    {0x93, "medicine/physiology/psychology"},
    {0x94, "foreign countries/expeditions"},
    {0x95, "social/spiritual sciences"},
    {0x96, "further education"},
    {0x97, "languages"},
    {0xA0, "leisure hobbies (general)"},
    {0xA1, "tourism/travel"},
    {0xA2, "handicraft"},
    {0xA3, "motoring"},
    {0xA4, "fitness and health"},
    {0xA5, "cooking"},
    {0xA6, "advertizement/shopping"},
    {0xA7, "gardening"},
    {0xB0, "original language"},
    {0xB1, "black and white"},
    {0xB2, "unpublished"},
    {0xB3, "live broadcast"},
};
// Pins the row count, so adding or removing a row fails the build until this number changes.
static_assert(sizeof kGenres / sizeof *kGenres == 79);

// Indexed directly by stream type, so the rows must stay in type order from 0x00 to 0x0E, fifteen
// in all.
const char* const kStreamTypes[] = {
    "ITU-T | ISO/IEC Reserved",
    "ISO/IEC 11172 Video",
    "ITU-T Rec. H.262 | ISO/IEC 13818-2 Video or ISO/IEC 11172-2 constrained parameter video stream",
    "ISO/IEC 11172 Audio",
    "ISO/IEC 13818-3 Audio",
    "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 private_sections",
    "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 PES packets containing private data",
    "ISO/IEC 13522 MHEG",
    "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Annex A DSM-CC",
    "ITU-T Rec. H.222.1",
    "ISO/IEC 13818-6 type A",
    "ISO/IEC 13818-6 type B",
    "ISO/IEC 13818-6 type C",
    "ISO/IEC 13818-6 type D",
    "ISO/IEC 13818-1 auxiliary",
};

}  // namespace

// Example: an event's genre 4 passed as 4 * 16 = 0x40 gives "sports (general)"; 0x4C has no row
// and gives "".
const char* genreText(int content) {
  for (const Genre& g : kGenres)
    if (g.code == content) return g.text;
  return "";
}

const char* streamTypeText(int type) {
  // 0x0F to 0x7F and negative values give the reserved text; 0x80 and above give "User Private".
  if (type >= 0 && type <= 0x0E) return kStreamTypes[type];
  return type >= 0x80 ? "User Private" : "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved";
}
