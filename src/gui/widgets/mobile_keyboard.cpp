/*
 * Turns digit-key presses into characters. classInit loads two sets for each of '0' to '9' and the
 * shift key from the string bundle. mobileTap then picks from the set chosen by the shift state
 * and cycles by the number of repeated presses. The last key, the time of the press and the tap
 * count persist between calls; mobileForget clears the last key so that the next press inserts.
 * Characters the input mode forbids are skipped over in the cycle.
 */
#include "gui/widgets/mobile_keyboard.h"

#include "gui/theme/resources.h"

namespace {

constexpr int32_t kShiftKey = 404;

bool allowed(char16_t c, int32_t mode) {
  const bool digit = c >= u'0' && c <= u'9';
  switch (mode) {
    case kInputDigits:
      return digit;
    case kInputHex:
      return digit || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    case kInputDotted:
      return digit || c == u'.';
    default:
      return true;
  }
}

const MobileKeyboard::Entry* entryOf(const MobileKeyboard* kb, int32_t key) {
  // Key 0 is refused up front, because unused entries carry key 0.
  if (!kb || key == 0) return nullptr;
  for (const auto& entry : kb->entries)
    if (entry.key == key) return &entry;
  return nullptr;
}

}  // namespace

int MobileKeyboard::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* kb = static_cast<MobileKeyboard*>(self);
  for (int32_t i = 0; i < 11; i++) {
    kb->entries[i].key = i < 10 ? u'0' + i : kShiftKey;
    // String ids come in pairs per key: key i's plain set is STR_TAP_KEY0 + 2i, and its shifted
    // set is the next id.
    for (int32_t set = 0; set < 2; set++) kb->entries[i].sets[set] = resString(STR_TAP_KEY0 + 2 * i + set);
  }
  return 1;
}

MobileKeyboard* mobileKeyboardNew() { return object_create<MobileKeyboard>(); }

bool mobileHasKey(const MobileKeyboard* kb, int32_t key) { return entryOf(kb, key) != nullptr; }

void mobileForget(MobileKeyboard* kb) {
  if (kb) kb->lastKey = 0;
}

TapAction mobileTap(MobileKeyboard* kb, int32_t key, int64_t time, int32_t mode, bool canReplace) {
  TapAction action;
  const MobileKeyboard::Entry* entry = entryOf(kb, key);
  if (!entry) return action;
  // A press is a repeat only when there is a character to replace, the key is the same, and it
  // comes at most kMultiTapMs after the last press. A clock that runs backwards starts a new
  // character.
  const bool again = canReplace && key == kb->lastKey && time - kb->lastTime >= 0 && time - kb->lastTime <= kMultiTapMs;
  const int32_t taps = again ? kb->taps + 1 : 1;
  const std::u16string& set = entry->sets[kb->shift ? 1 : 0];
  const size_t n = set.size();
  for (size_t k = 0; k < n; k++) {
    // The search starts at the taps-th character and wraps around: with set "abc" and taps 4 it
    // tries index 3 % 3, which is 'a'.
    const char16_t c = set[(size_t(taps - 1) + k) % n];
    if (c == kShiftMarker) {
      // The shift marker works only in kInputAny; other modes skip it like a forbidden character.
      if (mode != kInputAny) continue;
      kb->shift ^= 1;
      kb->lastKey = 0;
      action.kind = TapAction::kShift;
      return action;
    }
    if (!allowed(c, mode)) continue;
    action.kind = again ? TapAction::kReplace : TapAction::kInsert;
    // Hex mode enters letters in upper case: 'c' becomes 'C'.
    action.character = mode == kInputHex && c >= u'a' && c <= u'f' ? char16_t(c - u'a' + u'A') : c;
    kb->taps = taps;
    kb->lastTime = time;
    // Digit modes enter a new character with every press.
    kb->lastKey = mode == kInputDigits || mode == kInputDotted ? 0 : key;
    return action;
  }
  // When no character in the set is allowed, or the set is empty, the result is kNothing and the
  // keyboard state is left unchanged.
  return action;
}
