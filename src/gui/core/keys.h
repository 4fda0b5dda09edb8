#pragma once
// The key vocabulary: every remote-control key code the toolkit and the screens test for, defined
// once, and the tests that treat the PC keys and the remote's keys alike. Key events carry the code
// in p1 and kKeyPressed or kKeyReleased in p2.
#include <cstdint>

constexpr intptr_t kKeyPressed = 401;
constexpr intptr_t kKeyReleased = 402;

constexpr intptr_t kKeyBack = 8;
constexpr intptr_t kKeyOk = 10;
constexpr intptr_t kKeyExit = 27;
constexpr intptr_t kKeyPageUp = 33;
constexpr intptr_t kKeyPageDown = 34;
constexpr intptr_t kKeyLeft = 37;
constexpr intptr_t kKeyUp = 38;
constexpr intptr_t kKeyRight = 39;
constexpr intptr_t kKeyDown = 40;
constexpr intptr_t kKeyColour1 = 403;  // red: delete forward in text input
constexpr intptr_t kKeyColour2 = 404;  // green: help again, next step
constexpr intptr_t kKeyColour3 = 405;
constexpr intptr_t kKeyColour4 = 406;
constexpr intptr_t kKeyMenu = 3860;  // leaves a screen like EXIT
// The remote's cursor keys.
constexpr intptr_t kRemoteRight = 3921, kRemoteLeft = 3922, kRemoteUp = 3923, kRemoteDown = 3924;

// The rest of the remote's keys, by the names the screens use. In the viewing states the cursor keys
// also zap (up/down) and change the volume (left/right); in windows they move the cursor.
constexpr intptr_t kKeyLetterP = 80;  // the recordings list (112, typed lower case, does the same)
constexpr intptr_t kKeyText = 459;
// KEY_POWER (3840) is kKeyPower of the input task (runtime/input/input.h): it never reaches a window.
constexpr intptr_t kKeyEpg = 3857;
constexpr intptr_t kKeyInfo = 3858;
constexpr intptr_t kKeyList = 3859;
constexpr intptr_t kKeySatInfo = 3861;
constexpr intptr_t kKeySource = 3862;
constexpr intptr_t kKeyMosaic = 3863;
constexpr intptr_t kKeySleep = 3865;
constexpr intptr_t kKeyTvRadio = 3872;
constexpr intptr_t kKeySubtitle = 3873;
constexpr intptr_t kKeyAudio = 3874;
constexpr intptr_t kKeyZoom = 3875;
constexpr intptr_t kKeyFav = 3876;
constexpr intptr_t kKeyGroupUp = 3877;
constexpr intptr_t kKeyGroupDown = 3878;
constexpr intptr_t kKeyRecall = 3879;
constexpr intptr_t kKeyPause = 3904;
constexpr intptr_t kKeyStop = 3905;
constexpr intptr_t kKeyRecord = 3906;
constexpr intptr_t kKeyRewind = 3908;
constexpr intptr_t kKeyForward = 3909;
constexpr intptr_t kKeySkipBack = 3910;
constexpr intptr_t kKeySkipForward = 3911;
constexpr intptr_t kKeyJump = 3912;
constexpr intptr_t kKeyMute = 3920;
constexpr intptr_t kKeyVolUp = 3921;
constexpr intptr_t kKeyVolDown = 3922;
constexpr intptr_t kKeyChUp = 3923;
constexpr intptr_t kKeyChDown = 3924;

inline bool isLeftKey(intptr_t code) { return code == kKeyLeft || code == kRemoteLeft; }
inline bool isRightKey(intptr_t code) { return code == kKeyRight || code == kRemoteRight; }
inline bool isUpKey(intptr_t code) { return code == kKeyUp || code == kRemoteUp; }
inline bool isDownKey(intptr_t code) { return code == kKeyDown || code == kRemoteDown; }
inline bool isDigitKey(intptr_t code) { return code >= '0' && code <= '9'; }
inline bool isExitKey(intptr_t code) { return code == kKeyExit || code == kKeyMenu; }
