#pragma once
// The frame sets of a skin, drawn from its own colours so that every skin folder holds complete,
// matching sets: AppBorder, PopUpBorder, SmallBorder, BigBorder and the three prompt frames.
#include <string>
#include <vector>

#include "colour_table.h"
#include "picture.h"

// Skin folders by skin index, each ending in "/"; index 0 is "Default/".
const std::vector<std::string>& skin_folders();

// The 56 frame pieces of one skin under `folder`.
std::vector<Picture> skin_frames(const SkinColours& colours, const std::string& folder);
