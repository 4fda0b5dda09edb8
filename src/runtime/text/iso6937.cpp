#include "runtime/text/iso6937.h"

#include <array>

namespace {

constexpr char16_t kNone = 0xFFFD;

// Bytes 0xA0..0xFF. 0xE2 is both Đ and Ð in this table; Ð, as the C library reads it.
constexpr char16_t kUpper[96] = {
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, kNone,  0x00A7,  // A0
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,   // C0: marks
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,   // C8: marks
    0x2014, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,  // D0
    kNone,  kNone,  kNone,  kNone,  0x215B, 0x215C, 0x215D, 0x215E,  // D8
    0x2126, 0x00C6, 0x00D0, 0x00AA, 0x0126, kNone,  0x0132, 0x013F,  // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,  // E8
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,  // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,  // F8
};

// Per mark, the bytes it composes with and what each pair gives. The acute on d, D, t and T is read as
// the caron, whose small letters print it as an apostrophe (broadcasters send either).
struct MarkRow {
  uint8_t mark;
  const char* bases;
  const char16_t* results;
};

constexpr MarkRow kRows[] = {
    {0xC1, "AEIOUaeiou", u"ÀÈÌÒÙàèìòù"},                                        // grave
    {0xC2, " ACDEILNORSTUYZacdeilnorstuyz", u"´ÁĆĎÉÍĹŃÓŔŚŤÚÝŹáćďéíĺńóŕśťúýź"},  // acute
    {0xC3, "ACEGHIJOSUWYaceghijosuwy", u"ÂĈÊĜĤÎĴÔŜÛŴŶâĉêĝĥîĵôŝûŵŷ"},            // circumflex
    {0xC4, "AINOUainou", u"ÃĨÑÕŨãĩñõũ"},                                        // tilde
    {0xC5, " AEIOUaeiou", u"¯ĀĒĪŌŪāēīōū"},                                      // macron
    {0xC6, " AGUagu", u"˘ĂĞŬăğŭ"},                                              // breve
    {0xC7, " CEGIZcegz", u"˙ĊĖĠİŻċėġż"},                                        // dot above
    {0xC8, " AEIOUYaeiouy", u"¨ÄËÏÖÜŸäëïöüÿ"},                                  // diaeresis
    {0xCA, " AUau", u"˚ÅŮåů"},                                                  // ring above
    {0xCB, " CGKLNRSTcgklnrst", u"¸ÇĢĶĻŅŖŞŢçģķļņŗşţ"},                          // cedilla
    {0xCD, " OUou", u"˝ŐŰőű"},                                                  // double acute
    {0xCE, " AEIUaeiu", u"˛ĄĘĮŲąęįų"},                                          // ogonek
    {0xCF, " CDELNRSTZcdelnrstz", u"ˇČĎĚĽŇŘŠŤŽčďěľňřšťž"},                      // caron
};

constexpr uint8_t kFirstMark = 0xC1;
constexpr int kMarkCount = 15;

using ComposeTable = std::array<std::array<char16_t, 128>, kMarkCount>;

constexpr bool rowsMatch() {
  for (const MarkRow& row : kRows) {
    int i = 0;
    while (row.bases[i] && row.results[i]) ++i;
    if (row.bases[i] || row.results[i]) return false;
  }
  return true;
}
static_assert(rowsMatch(), "every base letter needs its result");

constexpr ComposeTable makeComposeTable() {
  ComposeTable t{};
  for (const MarkRow& row : kRows)
    for (int i = 0; row.bases[i]; ++i) t[row.mark - kFirstMark][static_cast<uint8_t>(row.bases[i])] = row.results[i];
  return t;
}

constexpr ComposeTable kCompose = makeComposeTable();

}  // namespace

char16_t iso6937_char(uint8_t b) { return b >= 0xA0 ? kUpper[b - 0xA0] : b; }

char16_t iso6937_compose(uint8_t mark, uint8_t base) {
  return iso6937_isMark(mark) && base < 128 ? kCompose[mark - kFirstMark][base] : 0;
}
