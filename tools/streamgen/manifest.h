#pragma once
// The manifest of a stream file: what a reader of the file must find in it.
#include <cstddef>
#include <cstdint>

#include "fixture.h"
#include "json.h"
#include "mux.h"

namespace streamgen {

// `packets` whole packets in the file after `junkBytes` bytes of junk.
Json manifestOf(const Fixture& f, const Transport& full, int64_t base, const MuxPlan& plan, size_t packets,
                size_t junkBytes);

}  // namespace streamgen
