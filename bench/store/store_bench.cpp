// The channel database of 5000 channels and 1000 transports: loading its record files' bytes from
// memory against a plain field-by-field parse of the same bytes into std::unordered_maps; saving
// against writing the same bytes with plain write (the save like ours: temporary file, fsync,
// rename); channel lookups by id, by number and by (network, transport stream, service) under the
// store lock against std::unordered_map finds, and a lookup that hands out a counted handle against
// a mutex-guarded map of std::shared_ptr.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ratio_main.h"
#include "host/root.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int kChannels = 5000;
constexpr int kTransports = 1000;
// Probe i looks up channel index 25 i, so the 200 probes run through indices 0 to 4975 and every
// lookup hits an existing channel.
constexpr int kProbes = 200;

// Reads in 16 KiB chunks until read returns 0 or less, so the loop ends at end of file or on the
// first read error and returns whatever was read before it.
std::string readPlain(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY);
  char chunk[16384];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

// Builds the record files once: a new directory under /tmp becomes the host root, 1,000 transports
// and 5,000 channels are added and saved there, and the saved bytes are kept in memory so the load
// benchmarks parse without touching the disk.
struct World {
  std::string root;
  std::vector<std::string> files;
  World() {
    // mkdtemp replaces the six trailing X characters in place; if it fails there is nowhere to
    // save, so the run aborts.
    char pattern[] = "/tmp/orbiscope-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    std::filesystem::create_directories(root + "/data");
    // Set before any record is saved; the saved files are then found under root/data, as the paths
    // further down expect.
    host_setRoot(root);
    for (uint32_t t = 0; t < kTransports; ++t) {
      // Transport ids run from 1000 to 1999 and frequencies from 10700 to 11699.
      auto* tr = recordNew<Transport>(1000 + t);
      tr->satelliteId = 192;
      tr->frequency = 10700 + t;
      Records<Transport>::add(tr);
    }
    for (uint32_t i = 0; i < kChannels; ++i) {
      auto* c = recordNew<Channel>(100000 + i);
      c->name = u"A channel name of usual length";
      // Channel i goes to transport 1000 + i % 1000, so each transport carries five channels; for
      // example, channel 2345 (id 102345) lies on transport 1345.
      c->transportId = 1000 + i % kTransports;
      // Numbers run from 1 to 5000 with no repeats, so a lookup by number finds exactly one
      // channel.
      c->number = c->firstNumber = static_cast<uint16_t>(i + 1);
      c->serviceId = c->originalServiceId = static_cast<uint16_t>(i);
      // The stream id equals the transport id and the service id equals i, so each channel has its
      // own (stream, service) pair and serviceProbe can compute it.
      c->originalTransportStreamId = static_cast<uint16_t>(1000 + i % kTransports);
      c->audio.push_back({static_cast<uint16_t>(i), 0, "deu"});
      c->audio.push_back({static_cast<uint16_t>(i + 1), 1, "eng"});
      Records<Channel>::add(c);
    }
    Records<Transport>::save();
    Records<Channel>::save();
    // Same order as bytes below: bytes[0] holds Channel.dat and bytes[1] holds Transport.dat, the
    // indices that the load code uses.
    files = {root + "/data/Channel.dat", root + "/data/Transport.dat"};
    for (const std::string& f : files) {
      std::string b = readPlain(f);
      bytes.emplace_back(b.begin(), b.end());
    }
  }
  std::vector<std::vector<uint8_t>> bytes;  // Channel.dat, Transport.dat
  // Runs at program exit, because the World lives in a function-local static; the repositories are
  // closed before their directory is deleted.
  ~World() {
    repositoryCloseAll();
    std::filesystem::remove_all(root);
  }
};

// The World is built on the first call; each benchmark calls this before its timed loop, so the
// setup is never timed.
World& world() {
  static World w;
  return w;
}

// Follows the same steps as the store's save: write a temporary file, fsync it, then rename it
// over the target. A short write aborts the run.
void writePlain(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".plain";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  fsync(fd);
  close(fd);
  std::rename(temp.c_str(), path.c_str());
}

// Each iteration gives both kinds their bytes from memory, transports first; the two results are
// summed only to keep the calls from being optimised away.
void BM_Load_Ours(benchmark::State& state) {
  World& w = world();
  for (auto _ : state)
    benchmark::DoNotOptimize(kindOpenWithBytes(kindOf<Transport>(), w.bytes[1]) +
                             kindOpenWithBytes(kindOf<Channel>(), w.bytes[0]));
  // Leaves the repositories closed; the lookup benchmarks open the channel records again
  // themselves.
  repositoryCloseAll();
}

// The reference: the same bytes read field by field into plain records in std::unordered_maps.
struct PlainTrack {
  char language[4];
  uint16_t pid;
  uint8_t kind;
};
// Fields in the order plainLoad reads them: six PIDs, number, service, flags, three more ids, the
// name, and the tracks counted in the flags.
struct PlainChannel {
  uint32_t transport;
  uint16_t pids[6], number, service;
  uint32_t flags;
  uint16_t ids[3];
  std::u16string name;
  std::vector<PlainTrack> tracks;
};
struct PlainTransport {
  uint16_t network, stream;
  uint32_t satellite, frequency, word;
};

// A read position over a byte range. u16 and u32 read little-endian with no bounds check, so
// callers check fits first; for example, bytes 34 12 read as 0x1234.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  bool fits(size_t n) const { return static_cast<size_t>(end - p) >= n; }
  uint16_t u16() {
    uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
    p += 2;
    return v;
  }
  uint32_t u32() {
    uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    p += 4;
    return v;
  }
};

// Both files are parsed after their first 16 bytes are skipped. Each loop runs while a whole fixed
// part still fits, so trailing bytes shorter than a record are ignored, and a repeated id
// overwrites the earlier entry.
void plainLoad(const World& w, std::unordered_map<uint32_t, PlainChannel>& channels,
               std::unordered_map<uint32_t, PlainTransport>& transports) {
  // Cleared first, so every benchmark iteration parses into empty maps and the size check
  // afterwards counts only the last pass.
  transports.clear();
  channels.clear();
  Cursor t{w.bytes[1].data() + 16, w.bytes[1].data() + w.bytes[1].size()};
  // A transport is 20 bytes: id 4, network 2, stream 2, satellite 4, frequency 4, word 4.
  while (t.fits(20)) {
    uint32_t id = t.u32();
    PlainTransport& r = transports[id];
    r.network = t.u16();
    r.stream = t.u16();
    r.satellite = t.u32();
    r.frequency = t.u32();
    r.word = t.u32();
  }
  Cursor c{w.bytes[0].data() + 16, w.bytes[0].data() + w.bytes[0].size()};
  // The fixed part of a channel is 38 bytes: id 4, transport 4, six PIDs 12, number 2, service 2,
  // flags 4, three ids 6, one dropped word 2, name length 2.
  while (c.fits(38)) {
    uint32_t id = c.u32();
    PlainChannel& r = channels[id];
    r.transport = c.u32();
    for (uint16_t& pid : r.pids) pid = c.u16();
    r.number = c.u16();
    r.service = c.u16();
    r.flags = c.u32();
    for (uint16_t& v : r.ids) v = c.u16();
    c.u16();
    uint16_t length = c.u16();
    // The length counts 16-bit units, hence * 2. A name that runs past the end stops the whole
    // parse instead of reading outside the buffer.
    if (!c.fits(length * 2u)) break;
    r.name.resize(length);
    for (char16_t& ch : r.name) ch = c.u16();
    // The track count is bits 16 to 23 of flags; for example, flags 0x00020000 gives 2 tracks.
    uint32_t tracks = r.flags >> 16 & 0xFF;
    if (!c.fits(tracks * 8u)) break;
    r.tracks.resize(tracks);
    // A track is 8 bytes: 4 language bytes, a 2-byte PID, a 1-byte kind and one byte that is
    // skipped.
    for (PlainTrack& track : r.tracks) {
      std::memcpy(track.language, c.p, 4);
      c.p += 4;
      track.pid = c.u16();
      track.kind = *c.p;
      c.p += 2;
    }
  }
}

// The maps are reused across iterations. After timing, the counts must match the world's 5,000
// channels and 1,000 transports, otherwise the result is marked as an error, which catches a parse
// that stopped early.
void BM_Load_Plain(benchmark::State& state) {
  World& w = world();
  std::unordered_map<uint32_t, PlainChannel> channels;
  std::unordered_map<uint32_t, PlainTransport> transports;
  for (auto _ : state) {
    plainLoad(w, channels, transports);
    benchmark::DoNotOptimize(channels.size() + transports.size());
  }
  if (channels.size() != kChannels || transports.size() != kTransports) state.SkipWithError("plain load lost records");
}

void BM_Save_Ours(benchmark::State& state) {
  world();
  // world() only makes sure the records exist; each iteration saves both kinds again, and the sum
  // only keeps the calls from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(Records<Channel>::save() + Records<Transport>::save());
}

// The files' current bytes are read once before timing; each iteration writes them to a separate
// .copy path, so the store's own files stay untouched.
void BM_Save_PlainWrite(benchmark::State& state) {
  std::vector<std::string> bytes;
  for (const std::string& f : world().files) bytes.push_back(readPlain(f));
  for (auto _ : state)
    for (size_t i = 0; i < bytes.size(); ++i) writePlain(world().files[i] + ".copy", bytes[i]);
}

// Every channel of the world in `index` under key(channel), for the plain lookups to compare with; the
// list that holds the references, for the caller to free afterwards.
template <class Map, class KeyOf>
List* indexChannels(Map& index, KeyOf key) {
  world();
  // Opens the channel records, which the load benchmark leaves closed. Entries get an empty value
  // here, which the caller fills in.
  Records<Channel>::open();
  List* all = Records<Channel>::list();
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    // Keys that collide would fold into one entry; with this world, each of the 5,000 channels has
    // its own id, number and (stream, service) key.
    index[key(*static_cast<Channel*>(recordOf(v)))] = {};
  }
  return all;
}

// What a caller does with the channel found: it reads it (here its number), on both sides.
uint16_t numberOf(const Channel* c) { return c ? c->number : 0; }

template <class Key, class KeyOf, class Probe>
void plainLookups(benchmark::State& state, KeyOf keyOf, Probe probe) {
  std::unordered_map<Key, Reference*> index;
  List* all = indexChannels(index, keyOf);
  // A second pass over the same list stores each channel's list reference, whose target is the
  // channel; the references stay valid until the list is destroyed after timing.
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    index[keyOf(*static_cast<Channel*>(recordOf(v)))] = static_cast<Reference*>(v);
  }
  // Like ours, a lookup answers the record itself.
  auto find = [&](Key key) -> const Channel* {
    auto it = index.find(key);
    // A missing key gives null, which numberOf turns into 0.
    return it == index.end() ? nullptr : static_cast<const Channel*>(it->second->target);
  };
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i) benchmark::DoNotOptimize(numberOf(find(probe(i))));
  clearAndDestroy(all);
  object_delete(all);
}

// Probe i hits channel index 25 i on every side; for example, i = 41 gives number 1026, id 101025,
// stream 1025 and service 1025.
uint16_t numberProbe(int i) { return static_cast<uint16_t>(1 + i * 25); }
uint32_t idProbe(int i) { return 100000u + static_cast<uint32_t>(i) * 25; }
// The stream goes in bits 16 to 31 and the service in bits 0 to 15, so different pairs give
// different keys; for example, (1025, 1025) gives 0x04010401.
uint64_t serviceKey(uint16_t stream, uint16_t service) { return uint64_t{stream} << 16 | service; }
uint64_t serviceProbe(int i) {
  // % binds before +, so the stream is 1000 plus a value in 0 to 999, matching channel i's
  // transport 1000 + i % 1000.
  return serviceKey(static_cast<uint16_t>(1000 + i * 25 % kTransports), static_cast<uint16_t>(i * 25));
}

// A screen filling rows takes the store lock once and looks each row's channel up under it.
template <class Lookup>
void lockedLookups(benchmark::State& state, Lookup lookup) {
  world();
  Records<Channel>::open();
  // The lock is taken once per iteration around all 200 lookups, so its cost is shared among them.
  for (auto _ : state) {
    storeLock();
    for (int i = 0; i < kProbes; ++i) benchmark::DoNotOptimize(numberOf(lookup(i)));
    storeUnlock();
  }
}

void BM_ById_Ours(benchmark::State& state) {
  lockedLookups(state, [](int i) { return channelByIdLocked(idProbe(i)); });
}

void BM_ById_UnorderedMap(benchmark::State& state) {
  plainLookups<uint32_t>(
      state, [](const Channel& c) { return c.serial; }, idProbe);
}

void BM_ByNumber_Ours(benchmark::State& state) {
  lockedLookups(state, [](int i) { return channelByNumberLocked(false, numberProbe(i)); });
}

void BM_ByNumber_UnorderedMap(benchmark::State& state) {
  plainLookups<uint16_t>(
      state, [](const Channel& c) { return c.number; }, numberProbe);
}

void BM_ByService_Ours(benchmark::State& state) {
  lockedLookups(state, [](int i) {
    return channelByIdsLocked(0, static_cast<uint16_t>(1000 + i * 25 % kTransports), static_cast<uint16_t>(i * 25));
  });
}

void BM_ByService_UnorderedMap(benchmark::State& state) {
  plainLookups<uint64_t>(
      state, [](const Channel& c) { return serviceKey(c.originalTransportStreamId, c.serviceId); }, serviceProbe);
}

// Handing out a counted handle per lookup (each its own lock): against a mutex-guarded map of
// shared_ptrs that hands out a copy, the standard library's counted handle.
void BM_ByNumberHandle_Ours(benchmark::State& state) {
  world();
  Records<Channel>::open();
  // Each lookup returns a handle that is released at the end of its statement, so both taking and
  // dropping the count are timed.
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i) benchmark::DoNotOptimize(channelByNumber(false, numberProbe(i)).get());
}

void BM_ByNumberHandle_SharedPtr(benchmark::State& state) {
  std::unordered_map<uint16_t, std::shared_ptr<Channel*>> index;
  std::mutex lock;
  List* all = indexChannels(index, [](const Channel& c) { return c.number; });
  // Every slot holds a shared_ptr to a null Channel*: only the copy and its count are measured,
  // and the pointer is never read.
  for (auto& [number, slot] : index) slot = std::make_shared<Channel*>(nullptr);
  auto find = [&](uint16_t key) {
    // The copy is made before the guard unlocks, and its count is dropped when the returned
    // shared_ptr dies at the end of the calling statement.
    std::lock_guard guard(lock);
    auto it = index.find(key);
    return it == index.end() ? std::shared_ptr<Channel*>() : it->second;
  };
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i) benchmark::DoNotOptimize(find(numberProbe(i)).get());
  clearAndDestroy(all);
  object_delete(all);
}

}  // namespace

BENCHMARK(BM_Load_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ById_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ById_UnorderedMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByNumber_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByNumber_UnorderedMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByService_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByService_UnorderedMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByNumberHandle_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByNumberHandle_SharedPtr)->Unit(benchmark::kMicrosecond);
ORB_BENCH_RATIO(BM_Load_Ours, BM_Load_Plain);
ORB_BENCH_RATIO(BM_Save_Ours, BM_Save_PlainWrite);
ORB_BENCH_RATIO(BM_ById_Ours, BM_ById_UnorderedMap);
ORB_BENCH_RATIO(BM_ByNumber_Ours, BM_ByNumber_UnorderedMap);
ORB_BENCH_RATIO(BM_ByService_Ours, BM_ByService_UnorderedMap);
ORB_BENCH_RATIO(BM_ByNumberHandle_Ours, BM_ByNumberHandle_SharedPtr);
ORB_BENCH_RATIO_MAIN()
