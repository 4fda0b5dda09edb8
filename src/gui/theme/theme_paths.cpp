/*
 * Builds archive-relative image paths by joining a skin folder, a set path and a piece name. Each
 * table is indexed in the same order as its enum or count in the header. themeIconPath maps an
 * icon id to a name through runs of consecutive ids that share a folder. Any kind, piece or id
 * outside its table gives an empty string, while a bad skin index falls back to the default
 * folder.
 */
#include "gui/theme/theme_paths.h"

namespace {

// Indexed by skin number; index 0 is the folder that image fall-backs and bad indices use.
const char* const kSkinFolders[kSkinCount] = {"Default/", "Skin1/", "Skin2/", "Skin3/", "Skin4/",
                                              "Skin5/",   "Skin6/", "Skin7/", "Skin8/"};
// Indexed by FrameKind. Example: themeFramePath(2, kPopUpBorder, kPieceTR) gives
// "Skin2/PopUpBorder/PopUpBorderTR.png".
const char* const kFrameSets[kFrameKinds] = {"AppBorder/AppBorder", "PopUpBorder/PopUpBorder",
                                             "SmallBorder/SmallBorder", "BigBorder/BigBorder"};
// Ordered as FramePiece, so a piece value indexes this table directly.
const char* const kPieces[kFramePieces] = {"TL.png", "T.png", "TR.png", "L.png", "R.png", "BL.png", "B.png", "BR.png"};
// Indexed by prompt kind. Example: themePromptFramePath(0, 1, kPieceB) gives
// "Default/PromptBorder/PromptBorderGreen_B.png".
const char* const kPromptColours[3] = {"Red_", "Green_", "Blue_"};
// The first three entries are the bar's frame and the last three its fill. Example: piece 0 gives
// "PBar/PBarBorderL.png" under the skin folder.
const char* const kBar[kBarPieces] = {"BorderL.png", "BorderC.png", "BorderR.png", "L.png", "C.png", "R.png"};
// Indices 10 and 11 are the arrows. Example: digit 10 gives "DigitBar/Channel_right.png".
const char* const kDigits[kDigitImages] = {"0.png", "1.png", "2.png", "3.png", "4.png",     "5.png",
                                           "6.png", "7.png", "8.png", "9.png", "right.png", "left.png"};

// Icon file names by id, in runs that share a folder.
struct IconGroup {
  // The id that maps to names[0].
  int32_t first;
  // Also carries any file-name prefix, as in "ButtonIcons/Button_".
  const char* folder;
  const char* const* names;
  // Taken from the array length by group(), so adding a name lengthens its run.
  int32_t count;
};

// Ids 1..50, so id 9 is "Mute".
const char* const kIcons[] = {"DELETED",
                              "Locked",
                              "Skipped",
                              "PrevPage",
                              "NextPage",
                              "Internal",
                              "External",
                              "Volume",
                              "Mute",
                              "Check",
                              "Header_SKIPPED",
                              "Header_DELETED",
                              "Header_LOCKED",
                              "Lens",
                              "ConflictTimer",
                              "RecordInfoIcon",
                              "Timer",
                              "spain",
                              "france",
                              "germany",
                              "italy",
                              "portugal",
                              "turkey",
                              "uae",
                              "uk",
                              "sweden",
                              "czech",
                              "slovakia",
                              "clock",
                              "clock_small",
                              "installation",
                              "installation_small",
                              "lock",
                              "lock_small",
                              "movie",
                              "movie_small",
                              "settings",
                              "settings_small",
                              "tools",
                              "tools_small",
                              "tv",
                              "tv_small",
                              "edition_logo",
                              "austria",
                              "switzerland",
                              "remote1",
                              "remote2",
                              "remote3",
                              "menu_cas",
                              "menu_cas_small"};
// Ids 51..65.
const char* const kInfo[] = {"Info_FTA",  "Info_CAS",  "Info_FAV1", "Info_FAV2", "Info_FAV3",
                             "Info_FAV4", "Info_FAV5", "Info_FAV6", "Info_FAV7", "Info_FAV8",
                             "Info_REC",  "Info_AC3",  "Info_Dual", "Info_VPS",  "Info_MHP"};
// Ids 66..127. Example: id 66 gives "ButtonIcons/Button_UP.png" under the skin folder.
const char* const kButtons[] = {"UP",
                                "DOWN",
                                "LEFT",
                                "RIGHT",
                                "EXIT",
                                "OK",
                                "RED",
                                "GREEN",
                                "BLUE",
                                "YELLOW",
                                "0",
                                "1",
                                "2",
                                "3",
                                "4",
                                "5",
                                "6",
                                "7",
                                "8",
                                "9",
                                "SAT",
                                "TVRADIO",
                                "LIST",
                                "TTX",
                                "SUBT",
                                "FAV",
                                "EPG",
                                "Sleep",
                                "INFO",
                                "PGUP",
                                "PGDN",
                                "PVR",
                                "REC",
                                "PLAY",
                                "FF",
                                "REW",
                                "PREVTRACK",
                                "NEXTTRACK",
                                "ADD",
                                "SUBSTRACT",
                                "MULTIPLY",
                                "DIVIDE",
                                "BACK",
                                "CHUP",
                                "CHDW",
                                "FAVUP",
                                "FAVDW",
                                "VOLUP",
                                "VOLDW",
                                "Extra_On",
                                "Extra_Off",
                                "Options",
                                "Cursor",
                                "UpDown",
                                "F_Forward",
                                "F_Play",
                                "F_Rewind",
                                "Green_Thumb_Down",
                                "Green_Thumb_Up",
                                "White_Thumb_Down",
                                "White_Thumb_Up",
                                "White_Thumb_UpDown"};
// Ids 128..145. Example: id 130 gives "PVRIcons/Stopped.png".
const char* const kPvr[] = {"Recording", "Playing",   "Stopped",   "Pause",     "TimeShift", "Rewind2X",
                            "Rewind4X",  "Rewind8X",  "Rewind5m",  "Forward2X", "Forward4X", "Forward8X",
                            "Forward5m", "PrevTrack", "NextTrack", "SetTrack",  "Replay",    "Goto"};
// Ids 146..156.
const char* const kHdd[] = {"icon_type",  "icon_bmp", "icon_folder", "icon_gif",   "icon_image", "icon_jpg",
                            "icon_movie", "icon_mp3", "icon_music",  "icon_photo", "icon_png"};
// Ids 157..160.
const char* const kTv[] = {"Subt_on", "Subt_off", "Streaming_on", "Streaming_off"};
// Ids 161..166, ending at kLastIcon.
const char* const kIp[] = {"IPRecording", "IPPlaying", "IPStopped", "IPPause", "IPRewind", "IPForward"};

// Deduces the count from the array type, so no run length is written by hand.
template <int32_t N>
constexpr IconGroup group(int32_t first, const char* folder, const char* const (&names)[N]) {
  return {first, folder, names, N};
}

// Each run starts where the one before it ends (1, 51, 66, 128, 146, 157, 161), so ids 1..166 are
// covered with no gaps or overlaps. Adding a name to a run means shifting every later first id.
const IconGroup kIconGroups[] = {
    group(1, "Icons/", kIcons),    group(51, "InfoIcons/", kInfo), group(66, "ButtonIcons/Button_", kButtons),
    group(128, "PVRIcons/", kPvr), group(146, "HDDIcons/", kHdd),  group(157, "TVIcons/", kTv),
    group(161, "IPIcons/", kIp)};

// Half-open range, 0 <= value < count.
bool inRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

}  // namespace

// Example: 9 or -1 both give "Default/".
const char* themeSkinFolder(int32_t skin) { return kSkinFolders[inRange(skin, kSkinCount) ? skin : 0]; }

std::string themeFramePath(int32_t skin, int32_t kind, int32_t piece) {
  if (!inRange(kind, kFrameKinds) || !inRange(piece, kFramePieces)) return {};
  return std::string(themeSkinFolder(skin)) + kFrameSets[kind] + kPieces[piece];
}

std::string themePromptFramePath(int32_t skin, int32_t promptKind, int32_t piece) {
  // The literal 3 matches the length of kPromptColours.
  if (!inRange(promptKind, 3) || !inRange(piece, kFramePieces)) return {};
  return std::string(themeSkinFolder(skin)) + "PromptBorder/PromptBorder" + kPromptColours[promptKind] + kPieces[piece];
}

std::string themeBarPath(int32_t skin, int32_t piece) {
  if (!inRange(piece, kBarPieces)) return {};
  return std::string(themeSkinFolder(skin)) + "PBar/PBar" + kBar[piece];
}

std::string themeDigitPath(int32_t skin, int32_t digit) {
  if (!inRange(digit, kDigitImages)) return {};
  return std::string(themeSkinFolder(skin)) + "DigitBar/Channel_" + kDigits[digit];
}

// The runs are searched in order, and the first run holding the id wins. Ids 0 and 167 match no
// run and give "".
std::string themeIconPath(int32_t skin, int32_t id) {
  for (const IconGroup& g : kIconGroups)
    if (id >= g.first && id < g.first + g.count)
      return std::string(themeSkinFolder(skin)) + g.folder + g.names[id - g.first] + ".png";
  return {};
}
