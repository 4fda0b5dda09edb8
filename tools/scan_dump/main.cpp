// scan_dump: runs the receiver's channel scanner on a stream file (transponder scan) or on the network
// of a stream in a receiver root (network scan) and prints what it found as JSON.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "broadcast/scan/scanner.h"
#include "broadcast/si/si_manager.h"
#include "devices/demux/demux.h"
#include "devices/tuner/stream_table.h"
#include "devices/tuner/tuner.h"
#include "graphics/files/charset_loader.h"
#include "gui/theme/resources.h"
#include "host/root.h"
#include "runtime/process.h"
#include "runtime/text/charset_tables.h"
#include "runtime/text/utf8.h"
#include "runtime/time/clock.h"
#include "scan_json.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "store/containers/linked_list.h"

namespace {

// Both forms rely on the parsing in main: an option that is unknown or lacks its value prints this
// text to standard error and exits with 2, and --help prints it to standard output and exits with
// 0.
const char kUsage[] =
    "usage: scan_dump --file STREAM.ts [--root ROOT] [--tables DIR] [--lcn 0|1]\n"
    "       scan_dump --root ROOT --network satellite|cable|terrestrial --frequency KHZ [--tables DIR]\n"
    "                 [--lcn 0|1]\n"
    "\n"
    "The first form runs a transponder scan of a stream file; the second tunes the stream of the\n"
    "frequency in the receiver root's stream table and runs a network scan from its NIT (a satellite\n"
    "network's transports are filed on one satellite of the scratch database). Prints the transports\n"
    "and the channels found as JSON. The scan works in a scratch root that borrows ROOT's streams and\n"
    "resources, so ROOT is never changed; without --root it borrows the root this tool was built\n"
    "with. --tables names a folder with the character tables (ISO8859.dat); otherwise they come from\n"
    "ROOT/data/resources.zip. Without character tables the names could not be decoded: scan_dump says\n"
    "so and exits with 1. --lcn sets the LCN option (default 0 for a transponder scan, 1 for a network\n"
    "scan).\n";

// The satellite record a satellite network scan files its transports on.
constexpr uint32_t kScanSatellite = 1;

// The receiver root of the build this tool belongs to, when it holds the resources.
std::string builtRoot() {
  // The error_code overload of exists reports a failure through the code and does not throw, so an
  // unreadable path simply yields an empty string.
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(ORB_DEFAULT_ROOT) / "data" / "resources.zip", error)
             ? std::string(ORB_DEFAULT_ROOT)
             : std::string();
}

// The --tables folder, read by looseTables each time the charset code asks for a member, not only
// when the loader is installed.
std::string g_tables;

// Table loader used instead of the resource archive when --tables is given; it reads the named
// member as a loose file of that folder.
int32_t looseTables(const char* member, void* dst, int32_t capacity) {
  return charset_loadFromFolder(g_tables.c_str(), member, dst, capacity);
}

// Filled by the two callbacks below through the scanner's user pointer: one JSON object per
// channel found and one per tuning attempt.
struct Dump {
  std::vector<std::string> channels, tuned;
};

// Channel callback of the scanner: a null channel is skipped, otherwise its JSON is kept and the
// channel object is deleted here.
int keep(Channel* c, void* user) {
  if (c) {
    static_cast<Dump*>(user)->channels.push_back(json_channel(c));
    object_delete(c);
  }
  return 0;
}

// Tuning callback: it tunes the stream file of the transport and records the attempt with its lock
// result, which it also hands back to the scanner.
bool tuneAndNote(const Transport* t, void* user) {
  bool locked = scanTuneStreamFile(t, 0);
  static_cast<Dump*>(user)->tuned.push_back(json_transport(t, locked));
  return locked;
}

void quietClock(int) {}

// Formats a JSON array indented for the document; {"a","b"} becomes "[\n    a,\n    b\n  ]", and
// no items give "[]".
std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n    " : "\n    ") + items[i];
  return out + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, root, network;
  uint32_t frequency = 0;
  int lcn = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--file" && more) {
      file = argv[++i];
    } else if (a == "--root" && more) {
      root = argv[++i];
    } else if (a == "--network" && more) {
      network = argv[++i];
    } else if (a == "--frequency" && more) {
      // Base 0 also accepts hexadecimal ("0x...") and octal (leading 0) frequencies.
      frequency = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
    } else if (a == "--tables" && more) {
      g_tables = argv[++i];
    } else if (a == "--lcn" && more) {
      lcn = std::atoi(argv[++i]);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  bool networkScan = !network.empty();
  bool knownNetwork = network == "satellite" || network == "cable" || network == "terrestrial";
  // A network scan needs the streams of a root, and without --tables the character tables come
  // from the root's resources.zip, so in both cases the build's root fills in a missing --root.
  if (root.empty() && (networkScan || g_tables.empty())) root = builtRoot();
  // A network scan needs a root, a non-zero frequency and one of the three network names, so
  // "--network foo" ends here with 2. A transponder scan needs only --file.
  if (networkScan ? (root.empty() || !frequency || !knownNetwork) : file.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The receiver's diagnostics go to standard error; the JSON alone to standard output.
  std::fflush(stdout);
  // The JSON stream writes to a duplicate of the original standard output. dup2 then points
  // descriptor 1 at standard error, so whatever the receiver prints there lands beside the
  // diagnostics.
  FILE* json = fdopen(dup(1), "w");
  dup2(2, 1);
  if (!json) return 1;

  // The scan files transports and settings: it works in a scratch root that only borrows the given
  // root's streams and resources, so nothing there changes.
  char pattern[] = "/tmp/scan_dump-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's name.
  if (!mkdtemp(pattern)) return 1;
  std::string scratch = pattern;
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(scratch) / "data");
  std::error_code ignored;
  if (!root.empty()) {
    fs::path from = fs::absolute(root);
    // Link targets are absolute so they resolve from inside the scratch root. Failures are only
    // recorded in ignored; a missing resources.zip then shows up as the character-table error
    // below.
    fs::create_directory_symlink(from / "streams", fs::path(scratch) / "streams", ignored);
    fs::create_symlink(from / "data" / "resources.zip", fs::path(scratch) / "data" / "resources.zip", ignored);
  }
  // given keeps the user's root for the error message, since root now names the scratch directory.
  std::string given = root;
  root = scratch;
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } cleanup{scratch};
  process_init();
  clock_setListener(quietClock);
  host_setRoot(root);
  // The scratch root is set before the loader is chosen and the ISO table first asked for, so a
  // loader reading the resource archive reads the borrowed resources.zip.
  charset_setTableLoader(g_tables.empty() ? charset_loadFromResources : looseTables);
  if (!charset_isoTable()) {
    std::string where = !g_tables.empty() ? g_tables
                        : given.empty()   ? std::string("any root (no --root, and this build has none)")
                                          : given + "/data/resources.zip";
    std::fprintf(stderr, "scan_dump: no character tables in %s: names cannot be decoded (give --tables DIR)\n",
                 where.c_str());
    return 1;
  }
  Configuration* config = configCopy();
  if (config) {
    // An unset --lcn stays -1 and takes the default of the scan kind: "--network cable" without
    // --lcn stores 1, "--file x.ts" stores 0, and an explicit "--lcn 0" wins in both cases.
    config->useLcn = lcn >= 0 ? static_cast<uint32_t>(lcn) : networkScan ? 1 : 0;
    configStore(config);
    object_delete(config);
  }
  // A transponder scan leaves network empty and so opens a satellite front end.
  int frontEnd = network == "cable"         ? kFrontEndCable
                 : network == "terrestrial" ? kFrontEndTerrestrial
                                            : kFrontEndSatellite;
  tuner_open(1, &frontEnd);
  tuner_setConnection(1);

  Dump dump;
  ScanTuning tuning;
  tuning.tune = tuneAndNote;
  tuning.user = &dump;
  DVBScanner* scanner = scannerCreate(tuning);
  // The transport the scan starts from; not filed (a network scan files what the NIT announces).
  Transport* start = object_create<Transport>();
  if (!scanner || !start) return 1;
  int collected = 0;
  std::vector<std::string> transports;
  if (networkScan) {
    // Cable and terrestrial starts use their fixed satellite ids with the frequency in kHz as
    // given. A satellite start gets a new record with id kScanSatellite and the frequency in MHz,
    // so 11778000 kHz becomes 11778.
    start->satelliteId = network == "cable" ? kSatelliteCable : kSatelliteTerrestrial;
    start->frequency = frequency;
    if (network == "satellite") {
      Satellite* satellite = recordNew<Satellite>(kScanSatellite);
      if (!satellite || !Records<Satellite>::add(satellite)) return 1;
      start->satelliteId = kScanSatellite;
      start->frequency = frequency / 1000;  // MHz
    }
    // The start transport is tuned once here, and that attempt is the first entry of "tuned". A
    // failed lock ends the run with 1 before any scanning.
    if (!tuneAndNote(start, &dump)) {
      std::fprintf(stderr, "scan_dump: nothing to tune at %u kHz in %s\n", frequency, root.c_str());
      return 1;
    }
    // met receives the transports the network scan met; each is printed with tuned false, and the
    // list and its values are destroyed afterwards.
    List* met = linkedListNew();
    collected = scanNetwork(scanner, satelliteById(start->satelliteId).get(), keep, &dump, nullptr, met);
    for (ListPos p = firstPos(met); p; p = nextPos(met, p)) {
      ListValue v = nullptr;
      valueAt(met, p, &v);
      transports.push_back(json_transport(listValueAs<Transport>(v), false));
    }
    clearAndDestroy(met);
    object_delete(met);
  } else {
    // A transponder scan reads the file directly through the demultiplexer with SI input 0
    // running. The start transport is reported as tuned because the file is the stream.
    if (demux_setStream(file.c_str()) < 0) {
      std::fprintf(stderr, "scan_dump: cannot open %s\n", file.c_str());
      return 1;
    }
    siStartInput(0, true);
    collected = scanTransport(scanner, start, keep, &dump);
    transports.push_back(json_transport(start, true));
  }
  // Input and stream are stopped before the transport and scanner they were used with are deleted.
  siStartInput(0, false);
  demux_setStream(nullptr);
  object_delete(start);
  object_delete(scanner);

  // The receiver's text for channels without a name is printed under "unnamed", so a channel name
  // equal to it can be told apart from a broadcast name; an empty string is printed when the
  // conversion yields null.
  char* unnamed = wstr_toUtf8(resString(STR_UNNAMED_CHANNEL));
  std::string doc = "{\n  \"collected\": " + std::to_string(collected) +
                    ",\n  \"unnamed\": " + json_string(unnamed ? unnamed : "") + ",\n  \"tuned\": " + list(dump.tuned) +
                    ",\n  \"transports\": " + list(transports) + ",\n  \"channels\": " + list(dump.channels) + "\n}\n";
  wstr_freeUtf8(unnamed);
  // Written to the saved original standard output, not to descriptor 1, which now goes to standard
  // error.
  std::fputs(doc.c_str(), json);
  std::fclose(json);
  return 0;
}
