// Quick search: which rows pass the search text, and how keys edit it.
#include <algorithm>

#include "gui/tables/table.h"
#include "gui/tables/table_keys.h"
#include "gui/tables/table_look.h"
#include "gui/widgets/mobile_keyboard.h"
#include "runtime/text/wstr.h"

namespace {

// Any mode other than kSearchSubstring compares from the start of both texts without regard to
// case, so it works as a prefix test in either direction.
bool textMatches(const char16_t* text, const char16_t* search, int32_t mode) {
  if (mode == kSearchSubstring) return wstr_findNoCase(text, search) != nullptr;
  // Only as many characters as the shorter text has are compared: "A" passes the search "AB".
  const int32_t n = std::min(wstr_length(text), wstr_length(search));
  return wstr_compareNoCaseN(text, search, n) == 0;
}

int32_t searchLen(const Table* t) { return wstr_length(t->searchText); }

// Each edit of the search text changes which rows pass, so the table goes back to its first row
// and is redrawn.
void searchChanged(Table* t) {
  tableResetToFirst(t);
  tableChanged(t, kTableChangeRefresh);
}

}  // namespace

// A null position never matches. With no search column or an empty search text every row passes. A
// cell the provider cannot give (its slot returns 0, or a null value) also passes. Number cells
// are written in decimal and searched anywhere inside, so 1234 passes the search "23".
bool tableRowMatches(Table* t, TablePos pos) {
  if (!pos) return false;
  if (t->searchColumn < 0 || t->searchText[0] == 0) return true;
  const int32_t column = t->columns[t->searchColumn].column;
  if (t->searchKind == kSearchNumber) {
    int32_t number = 0;
    if (!t->provider->getNumber(pos, 0, column, &number)) return true;
    char16_t digits[16];
    wstr_fromInt(number, digits, 10);
    return wstr_findNoCase(digits, t->searchText) != nullptr;
  }
  const void* value = nullptr;
  if (!t->provider->getValue(pos, 0, column, &value) || !value) return true;
  return textMatches(static_cast<const char16_t*>(value), t->searchText, t->searchMode);
}

// The first row is tested itself; if it fails, the scan goes forward. Null when there is no
// provider or no row passes.
TablePos tableFirstMatch(Table* t) {
  if (!t || !t->provider) return nullptr;
  TablePos pos = t->provider->first();
  return pos && !tableRowMatches(t, pos) ? tableNextMatch(t, pos) : pos;
}

// The scan starts at the row after `pos`; `pos` itself is never tested. Null once the provider
// reports no further row.
TablePos tableNextMatch(Table* t, TablePos pos) {
  TableDataProvider* p = t->provider;
  while (pos && p->hasNext(pos)) {
    pos = p->next(pos);
    if (tableRowMatches(t, pos)) return pos;
  }
  return nullptr;
}

TablePos tablePrevMatch(Table* t, TablePos pos) {
  TableDataProvider* p = t->provider;
  while (pos && p->hasPrev(pos)) {
    pos = p->prev(pos);
    if (tableRowMatches(t, pos)) return pos;
  }
  return nullptr;
}

// An out-of-range column, or the column already searched, leaves the search untouched, including
// its text. Only text and number columns can be searched. The length limit is clamped to
// 0..kTableSearchMax, so 0 lets nothing be typed. A reset is needed only when a search was already
// active, since the old text may have hidden rows.
void tableSetSearch(Table* t, int32_t column, int32_t maxLength, int32_t mode) {
  if (!t || column < 0 || column >= t->columnCount || column == t->searchColumn) return;
  const int32_t kind = t->columns[column].kind;
  if (kind != kCellText && kind != kCellNumber) return;
  const bool wasActive = t->searchColumn >= 0;
  t->searchColumn = column;
  t->searchKind = kind == kCellText ? kSearchText : kSearchNumber;
  t->searchLength = std::clamp(maxLength, 0, kTableSearchMax);
  t->searchMode = mode;
  t->searchText[0] = 0;
  mobileForget(t->keyboard);
  if (wasActive) tableResetToFirst(t);
}

// Returns 1 when the key changed the search text, 0 when it was not used. Backspace on an empty
// text is not used.
int tableSearchKey(Table* t, intptr_t key, int64_t time) {
  if (!t || t->searchColumn < 0) return 0;
  const int32_t n = searchLen(t);
  if (key == kTableKeyBackspace) {
    if (n == 0) return 0;
    t->searchText[n - 1] = 0;
    mobileForget(t->keyboard);
    searchChanged(t);
    return 1;
  }
  char16_t c = 0;
  bool replace = false;
  // On text columns, digit and shift keys go through the multi-tap keyboard. It is told whether a
  // last character exists that a repeated tap could replace.
  if (t->searchKind == kSearchText && (isTableDigitKey(key) || key == kTableKeyShift)) {
    const TapAction action = mobileTap(t->keyboard, int32_t(key), time, 0, n > 0);
    if (action.kind == TapAction::kShift || action.kind == TapAction::kNothing) return 0;
    c = action.character;
    replace = action.kind == TapAction::kReplace;
  } else if (isTableDigitKey(key) || (t->searchKind == kSearchText && isTableLetterKey(key))) {
    c = char16_t(key);
  }
  if (!c) return 0;
  // A replace overwrites the last character, so the length stays the same and the limit below is
  // not checked.
  if (replace) {
    t->searchText[n - 1] = c;
  } else {
    // The limit applies only to appended characters. With searchLength 4 and "ABCD" typed, a fifth
    // key is refused and the keyboard state is forgotten.
    if (n >= t->searchLength) {
      mobileForget(t->keyboard);
      return 0;
    }
    t->searchText[n] = c;
    t->searchText[n + 1] = 0;
  }
  searchChanged(t);
  return 1;
}
