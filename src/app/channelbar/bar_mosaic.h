#pragma once
// The channel bar on a mosaic service: instead of the programme it lists the services the mosaic
// links to, as the mosaic's grid of cells over the area (64, 48)-(592 x 452), with a cursor. The
// cursor keys move it, OK puts the service under it on air, INFO keeps the list up. Event task, under
// the toolkit lock.
#include <cstdint>
#include <vector>

#include "gui/core/rect.h"
#include "gui/core/ui_event.h"

class ChannelBar;
struct BarLine;
struct GraphicsContext;

constexpr int32_t kMosaicBarX = 64, kMosaicBarY = 48, kMosaicBarWidth = 592, kMosaicBarHeight = 452;
constexpr int32_t kMosaicColumnsMax = 4;

// Takes the cells of the channel on air when it is a mosaic service (the cursor starts over on a new
// channel); the bar's mosaic flag follows. True on a mosaic service.
bool barMosaicRefresh(ChannelBar* bar, bool newChannel);
// 1 when the bar, listing a mosaic's services, took the key.
int barMosaicKey(ChannelBar* bar, intptr_t key);
// The columns of the grid (the mosaic's own, at most four) and the cell under the cursor moved by a
// key: left/right step through the cells, up/down move a row; a move off the grid stays.
int32_t barMosaicColumns(const ChannelBar* bar);
int32_t barMosaicMove(int32_t cursor, int32_t count, int32_t columns, intptr_t key);
// The heading, then a line per cell ("> " before the one under the cursor).
std::vector<BarLine> barMosaicLines(const ChannelBar* bar);
void barMosaicPaint(const ChannelBar* bar, GraphicsContext* gc, Rect area);
