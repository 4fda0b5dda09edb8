/*
 * Keeps the single registered channel-bar operation set, which each registration replaces
 * wholesale.
 */
#include "app/osd/osd_parts.h"

namespace {
OsdChannelBarOps g_channelBar;
}

void osd_registerChannelBar(const OsdChannelBarOps& ops) { g_channelBar = ops; }
const OsdChannelBarOps& osd_channelBarOps() { return g_channelBar; }
