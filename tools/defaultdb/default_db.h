#pragma once
// The default channel databases made from the broadcast fixture: the default database (satellites,
// transports, LNBs, favourite groups) and the preloaded channel list (one channel per service), both
// through the receiver's own record kinds and writers. The default database also carries the factory
// configuration, its software-update location resolved among the fixture's satellites.
#include <string>
#include <vector>

#include "fixture.h"

namespace defaultdb {

struct Member {
  std::string name;  // "Satellite.dat"
  std::string bytes;
};

struct Databases {
  std::vector<Member> defaults;  // default.zip
  std::vector<Member> preload;   // preload.zip
};

// Fills the channel-database repositories of the current receiver root (which must hold no
// database) from the fixture, and takes their record files' bytes. false with `error` set when the
// fixture cannot be expressed (a satellite id taken twice, a transport on an unknown satellite).
bool build(const streamgen::Fixture& fixture, Databases& out, std::string& error);

// The satellite id of a fixture satellite: its orbital position in tenths of a degree.
uint32_t satelliteId(const streamgen::Satellite& satellite);

}  // namespace defaultdb
