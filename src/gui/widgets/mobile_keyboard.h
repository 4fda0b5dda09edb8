#pragma once
// Multi-tap letter entry on the digit keys: the n-th press of a key within 800 ms of the previous one
// gives the n-th character of its set (cyclically), replacing the character the previous press
// entered. Each language brings its sets through the string bundle (two per key: the second set is
// chosen by the shift marker, a set character of code 15).
#include <cstdint>
#include <string>

#include "runtime/object.h"

constexpr int64_t kMultiTapMs = 800;
constexpr char16_t kShiftMarker = 15;
constexpr int kTapEntries = 12;

// Character filters of the input modes: 0 any, 1 digits, 2 hexadecimal (entered upper case), 3 digits
// and '.'.
enum InputMode : int32_t { kInputAny = 0, kInputDigits = 1, kInputHex = 2, kInputDotted = 3 };

class MobileKeyboard : public Object {
 public:
  ORB_CLASS(MobileKeyboard, 54, Object)
  static int classInit(Object* self, void* argument);  // reads the sets of the current language

  struct Entry {
    int32_t key = 0;  // 0: unused
    std::u16string sets[2];
  };
  int32_t lastKey = 0;
  int64_t lastTime = 0;
  int32_t taps = 0;
  int32_t shift = 0;
  Entry entries[kTapEntries];
};

// What a press does to the text.
struct TapAction {
  enum Kind { kNothing, kInsert, kReplace, kShift } kind = kNothing;
  char16_t character = 0;
};

MobileKeyboard* mobileKeyboardNew();
// The press of `key` at `time` (ms) in an input mode. The caller applies the action and, when the
// text refuses it, calls mobileForget; `canReplace` tells whether there is a character before the
// caret that a repeated press may replace.
TapAction mobileTap(MobileKeyboard* kb, int32_t key, int64_t time, int32_t mode, bool canReplace);
// The next press starts a new character.
void mobileForget(MobileKeyboard* kb);
// Whether the key has an entry.
bool mobileHasKey(const MobileKeyboard* kb, int32_t key);
