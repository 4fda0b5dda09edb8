#pragma once
// TV control over the programme data of the SI manager: the present/following events of the channel
// on air from the stored present/following sections, and the EPG cache of a multiplex saved when the
// viewer leaves it and loaded when the viewer comes back. The receiver connects it at start-up.
#include "broadcast/tv/tv_control.h"

// Starts the EPG (its disk test for the SI manager) and fills TV control's presentFollowing,
// epgCacheSave and epgCacheLoad hooks; the other hooks stay as they are.
void tvConnectEpg();

// The hooks themselves (tests call them directly).
int tvEpgPresentFollowing(const Channel* channel, int input, TvEvent out[2]);
// Calls `visit` with the channel's present (0) and following (1) events from the EIT sections that
// the SI manager holds for the input; the number visited.
struct EpgEvent;
using PresentFollowingVisitor = void (*)(int which, const EpgEvent& event, void* user);
int tvEpgForEachPresentFollowing(const Channel* channel, int input, PresentFollowingVisitor visit, void* user);
// The linked services the channel's present/following information offers (eit_linkage.h), from
// the first present/following section the SI manager holds for the input; the number found.
struct LinkedService;
int tvLinkedServices(const Channel* channel, int input, LinkedService* out, int max);
// The cells of a mosaic channel (pmt_mosaic.h) from the PMT the SI manager holds for the input;
// false when it holds none or the PMT has no mosaic descriptor.
struct MosaicCells;
bool tvMosaicCells(const Channel* channel, int input, MosaicCells* out);
void tvEpgCacheSave(int input);
void tvEpgCacheLoad(int input, int32_t position, uint16_t networkId, uint16_t transportStreamId);
