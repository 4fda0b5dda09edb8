/*
 * Icon numbers that the table providers pass to themeIcon. pvrMediaIcon picks among the media
 * icons by extension, and kIconFolder marks folder rows.
 */
#pragma once
// The icons of the timer and recording managers.
#include <cstdint>

constexpr int32_t kIconTimerDisk = 6, kIconTimerUsb = 7, kIconTimerConflict = 15, kIconTimerSwitch = 17;
constexpr int32_t kIconChannelFree = 51, kIconChannelScrambled = 52;
constexpr int32_t kIconMarked = 3, kIconLocked = 2, kIconStoreKey = 87, kIconListKey = 88;
constexpr int32_t kIconMediaHeader = 146, kIconBmp = 147, kIconGif = 149, kIconPicture = 150, kIconJpg = 151,
                  kIconVideo = 152, kIconMp3 = 153, kIconAudio = 154, kIconCap = 155, kIconPng = 156;
constexpr int32_t kIconFolder = 148;
