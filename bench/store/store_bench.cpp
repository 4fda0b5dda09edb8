// The channel database of 5000 channels and 1000 transports: loading and saving its record files
// against reading and writing the same bytes with plain read/write (the save like ours: temporary
// file, fsync, rename); channel lookups by number and by (transport, service) against
// std::unordered_map.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ratio_main.h"
#include "host/root.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int kChannels = 5000;
constexpr int kTransports = 1000;
constexpr int kProbes = 200;

struct World {
  std::string root;
  std::vector<std::string> files;
  World() {
    char pattern[] = "/tmp/orbiscope-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    std::filesystem::create_directories(root + "/data");
    host_setRoot(root);
    for (uint32_t t = 0; t < kTransports; ++t) {
      auto* tr = recordNew<Transport>(1000 + t);
      tr->satelliteId = 192;
      tr->frequency = 10700 + t;
      Records<Transport>::add(tr);
    }
    for (uint32_t i = 0; i < kChannels; ++i) {
      auto* c = recordNew<Channel>(100000 + i);
      c->name = u"A channel name of usual length";
      c->transportId = 1000 + i % kTransports;
      c->number = c->firstNumber = static_cast<uint16_t>(i + 1);
      c->serviceId = c->originalServiceId = static_cast<uint16_t>(i);
      c->originalTransportStreamId = static_cast<uint16_t>(1000 + i % kTransports);
      c->audio.push_back({static_cast<uint16_t>(i), 0, "deu"});
      c->audio.push_back({static_cast<uint16_t>(i + 1), 1, "eng"});
      Records<Channel>::add(c);
    }
    Records<Transport>::save();
    Records<Channel>::save();
    files = {root + "/data/Channel.dat", root + "/data/Transport.dat"};
  }
  ~World() {
    repositoryCloseAll();
    std::filesystem::remove_all(root);
  }
};

World& world() {
  static World w;
  return w;
}

std::string readPlain(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY);
  char chunk[16384];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

void writePlain(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".plain";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  fsync(fd);
  close(fd);
  std::rename(temp.c_str(), path.c_str());
}

void BM_Load_Ours(benchmark::State& state) {
  world();
  for (auto _ : state) {
    repositoryCloseAll();
    benchmark::DoNotOptimize(Records<Channel>::open() + Records<Transport>::open());
  }
}

void BM_Load_PlainRead(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& f : world().files) benchmark::DoNotOptimize(readPlain(f).size());
}

void BM_Save_Ours(benchmark::State& state) {
  world();
  for (auto _ : state) benchmark::DoNotOptimize(Records<Channel>::save() + Records<Transport>::save());
}

void BM_Save_PlainWrite(benchmark::State& state) {
  std::vector<std::string> bytes;
  for (const std::string& f : world().files) bytes.push_back(readPlain(f));
  for (auto _ : state)
    for (size_t i = 0; i < bytes.size(); ++i) writePlain(world().files[i] + ".copy", bytes[i]);
}

int numberTest(void* value, void* user) {
  return static_cast<Channel*>(recordOf(value))->number == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(user)) ? 0
                                                                                                                    : 1;
}

void BM_ByNumber_Ours(benchmark::State& state) {
  world();
  Records<Channel>::open();
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i) {
      Filter* f = filterNew(numberTest, reinterpret_cast<void*>(static_cast<uintptr_t>(1 + i * 25)));
      benchmark::DoNotOptimize(Records<Channel>::findFirst(f).get());
      object_delete(f);
    }
}

// Every channel of the world in `index` under key(channel), for the plain lookups to compare with; the
// list that holds the references, for the caller to free afterwards.
template <class Map, class KeyOf>
List* indexChannels(Map& index, KeyOf key) {
  world();
  Records<Channel>::open();
  List* all = Records<Channel>::list();
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    index[key(*static_cast<Channel*>(recordOf(v)))] = static_cast<Reference*>(v);
  }
  return all;
}

void BM_ByNumber_UnorderedMap(benchmark::State& state) {
  std::unordered_map<uint16_t, Reference*> byNumber;
  List* all = indexChannels(byNumber, [](const Channel& c) { return c.number; });
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i) benchmark::DoNotOptimize(byNumber.find(static_cast<uint16_t>(1 + i * 25)));
  clearAndDestroy(all);
  object_delete(all);
}

void BM_ByService_Ours(benchmark::State& state) {
  world();
  Records<Channel>::open();
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i)
      benchmark::DoNotOptimize(
          channelByIds(0, static_cast<uint16_t>(1000 + i * 25 % kTransports), static_cast<uint16_t>(i * 25)).get());
}

void BM_ByService_UnorderedMap(benchmark::State& state) {
  std::unordered_map<uint64_t, Reference*> byService;
  List* all = indexChannels(byService,
                            [](const Channel& c) { return uint64_t{c.originalTransportStreamId} << 16 | c.serviceId; });
  for (auto _ : state)
    for (int i = 0; i < kProbes; ++i)
      benchmark::DoNotOptimize(byService.find(uint64_t{1000u + i * 25 % kTransports} << 16 | uint64_t(i * 25)));
  clearAndDestroy(all);
  object_delete(all);
}

}  // namespace

BENCHMARK(BM_Load_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByNumber_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByNumber_UnorderedMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByService_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByService_UnorderedMap)->Unit(benchmark::kMicrosecond);
ORB_BENCH_RATIO(BM_Load_Ours, BM_Load_PlainRead);
ORB_BENCH_RATIO(BM_Save_Ours, BM_Save_PlainWrite);
ORB_BENCH_RATIO(BM_ByNumber_Ours, BM_ByNumber_UnorderedMap);
ORB_BENCH_RATIO(BM_ByService_Ours, BM_ByService_UnorderedMap);
ORB_BENCH_RATIO_MAIN()
