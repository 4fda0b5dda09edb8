#pragma once
// Where the theme's images lie in the graphics archive: skin folder + set path + piece name.
#include <cstdint>
#include <string>

constexpr int32_t kSkinCount = 9;  // skin indices 0..8; 0 is "Default/", the fall-back
constexpr int32_t kFirstIcon = 1;
constexpr int32_t kLastIcon = 166;
constexpr int32_t kIconSlots = kLastIcon + 1;  // slot 0 unused
constexpr int32_t kFramePieces = 8;            // TL, T, TR, L, R, BL, B, BR
constexpr int32_t kFrameKinds = 4;
constexpr int32_t kBarPieces = 6;     // frame left, centre, right, fill left, centre, right
constexpr int32_t kDigitImages = 12;  // 0..9, right, left

enum FrameKind : int32_t { kAppBorder = 0, kPopUpBorder = 1, kSmallBorder = 2, kBigBorder = 3 };
enum FramePiece : int32_t { kPieceTL, kPieceT, kPieceTR, kPieceL, kPieceR, kPieceBL, kPieceB, kPieceBR };

// The folder of a skin index, ending in '/'. An index that is not a skin (-1 before one is chosen)
// reads the default folder, so no path is ever built from outside the table.
const char* themeSkinFolder(int32_t skin);

// Paths inside the graphics archive; "" for a kind, piece or id out of range.
std::string themeFramePath(int32_t skin, int32_t kind, int32_t piece);
std::string themePromptFramePath(int32_t skin, int32_t promptKind, int32_t piece);
std::string themeBarPath(int32_t skin, int32_t piece);
std::string themeDigitPath(int32_t skin, int32_t digit);
std::string themeIconPath(int32_t skin, int32_t id);
