#pragma once
// The red key's linked services: one is put on air at once, several are listed to choose from.
// Event task, under the toolkit lock.
#include "broadcast/epg/eit_linkage.h"

class OSDManager;

// Puts the linked service on air by its three ids when the TV or radio list holds that channel;
// otherwise the channel on air is tuned again. 1 when the linked channel went on air.
int viewTuneLinked(OSDManager* m, const LinkedService& link);
