#pragma once
// Teletext test pages for the teletext PIDs: page 100 with colours, block mosaics, double height,
// flashing text, a boxed line and the German characters of its national option, the subtitle page 888
// with two boxed lines, then the header of a filler page so that a receiver sees them whole.
#include "bytes.h"

namespace streamgen {

// The PES payload: data identifier 0x10 and 19 data units, so that the PES fills 5 transport packets.
Bytes teletextTestPage();

}  // namespace streamgen
