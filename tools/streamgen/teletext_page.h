#pragma once
// A teletext test page for the teletext PIDs: page 100 with colours, block mosaics, double height,
// flashing text, a boxed line and the German characters of its national option, followed by the
// header of a filler page so that a receiver sees the page whole.
#include "bytes.h"

namespace streamgen {

// The PES payload: data identifier 0x10 and 15 data units, so that the PES fills 4 transport packets.
Bytes teletextTestPage();

}  // namespace streamgen
