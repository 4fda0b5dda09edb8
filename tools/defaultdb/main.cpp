// defaultdb: writes the default channel database and the preloaded channel list of the receiver
// root from the broadcast fixture, and dumps the channels of a preload archive as the receiver reads
// them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "default_db.h"
#include "graphics/files/zip.h"
#include "host/root.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/codecs.h"

namespace fs = std::filesystem;

namespace {

const char* kHelp =
    "usage: defaultdb --fixture FILE --root DIR\n"
    "       defaultdb --dump ARCHIVE\n"
    "\n"
    "Writes DIR/data/default.zip (Satellite, Transport, LNB and Favourites records, and the factory\n"
    "configuration with its software-update location among those satellites) and DIR/data/preload.zip\n"
    "(Channel records, one per service) from the broadcast fixture: the same description the stream\n"
    "generator reads, so every transport is a stream file of the tuner.\n"
    "\n"
    "  --fixture FILE   the fixture description (assets/streams/broadcast.txt)\n"
    "  --root DIR       the receiver root that gets the two archives\n"
    "  --dump ARCHIVE   prints the channels of a preload archive, one JSON object a line, as the\n"
    "                   receiver's record reader reads them\n"
    "  --help           this text\n";

// Packs the members into a zip archive. main calls it after host_setRoot with a root-relative path
// such as "data/default.zip". Success requires zip_writeArchive to return exactly 1.
bool writeArchive(const char* path, const std::vector<defaultdb::Member>& members) {
  std::vector<ZipWriteMember> m;
  for (const auto& member : members)
    m.push_back({member.name.c_str(), member.bytes.data(), static_cast<int32_t>(member.bytes.size()), 0});
  return zip_writeArchive(path, m.data(), static_cast<int32_t>(m.size())) == 1;
}

// Converts the text to UTF-8 and wraps it in quotes, escaping only '"' and '\\'. For example, A"B
// becomes "A\"B". A null conversion skips the loop and gives "".
std::string jsonText(const RecordText& text) {
  char* utf8 = wstr_toUtf8(text.c_str());
  std::string out = "\"";
  for (const char* p = utf8; p && *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  // The converted buffer is released through the matching free call before the result is returned.
  wstr_freeUtf8(utf8);
  return out + "\"";
}

// Points the root at the archive's folder and opens the archive by its bare file name. For
// example, /x/data/preload.zip sets root /x/data and opens "preload.zip".
int dump(const char* archive) {
  host_setRoot(fs::path(archive).parent_path().string());
  std::string name = fs::path(archive).filename().string();
  if (!repositoryOpenFromArchive(name.c_str(), "Channel", channelRead, Channel::kClassId)) {
    std::fprintf(stderr, "defaultdb: no channel table in %s\n", archive);
    return 1;
  }
  // Every Channel record is listed, and each list value's record is cast back to Channel.
  List* all = repositoryListAll("Channel", 0);
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    auto* c = static_cast<Channel*>(recordOf(v));
    std::printf(
        "{\"id\": %u, \"transport\": %u, \"number\": %u, \"name\": %s, \"radio\": %s, \"service_id\": %u, "
        "\"original_network_id\": %u, \"transport_stream_id\": %u, \"pcr_pid\": %u, \"video_pid\": %u, "
        "\"teletext_pid\": %u, \"subtitle_pid\": %u, \"audio\": [",
        c->serial, c->transportId, c->number, jsonText(c->name).c_str(), c->radio ? "true" : "false", c->serviceId,
        c->originalNetworkId, c->originalTransportStreamId, c->pcrPid, c->videoPid, c->teletextPid, c->subtitlePid);
    for (size_t i = 0; i < c->audio.size(); ++i)
      std::printf("%s{\"pid\": %u, \"language\": \"%s\", \"kind\": %u}", i ? ", " : "", c->audio[i].pid,
                  c->audio[i].language, c->audio[i].kind);
    std::printf("]}\n");
  }
  // The list's entries are destroyed, then the list object itself, and only then are the
  // repositories closed.
  clearAndDestroy(all);
  object_delete(all);
  repositoryCloseAll();
  return 0;
}

}  // namespace

// Each of --fixture, --root and --dump consumes the next argument. --help returns 0 only if no bad
// argument comes before it. An option given last without a value, such as a trailing "--root",
// exits with 2.
int main(int argc, char** argv) {
  std::string fixturePath, rootDir, dumpPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string* target = a == "--fixture" ? &fixturePath
                          : a == "--root"  ? &rootDir
                          : a == "--dump"  ? &dumpPath
                                           : nullptr;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!target || i + 1 >= argc) {
      std::fprintf(stderr, "defaultdb: bad argument %s (see --help)\n", a.c_str());
      return 2;
    }
    *target = argv[++i];
  }
  // --dump takes precedence, and any --fixture or --root given with it is ignored.
  if (!dumpPath.empty()) return dump(dumpPath.c_str());
  if (fixturePath.empty() || rootDir.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  std::string text, error;
  streamgen::Fixture fixture;
  // An empty error here means the file could not be read, since parseFixture was not reached.
  if (!streamgen::readFile(fixturePath, text) || !streamgen::parseFixture(text, fixture, error)) {
    std::fprintf(stderr, "%s: %s\n", fixturePath.c_str(), error.empty() ? "cannot be read" : error.c_str());
    return 1;
  }
  // The records are made in a scratch root of their own, then packed into the real one.
  char scratch[] = "/tmp/defaultdb-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable array rather
  // than a string literal.
  if (!mkdtemp(scratch)) return 1;
  // build requires a root holding no database, so the records are made in a fresh scratch root
  // with its data folder.
  fs::create_directories(fs::path(scratch) / "data");
  host_setRoot(scratch);
  defaultdb::Databases databases;
  bool built = defaultdb::build(fixture, databases, error);
  // The repositories opened by build are closed before the scratch folder is removed. Their bytes
  // were already copied into `databases`.
  repositoryCloseAll();
  fs::remove_all(scratch);
  if (!built) {
    std::fprintf(stderr, "defaultdb: %s\n", error.c_str());
    return 1;
  }
  // The real root is created and written only after a successful build, so a failed build leaves
  // rootDir untouched.
  fs::create_directories(fs::path(rootDir) / "data");
  host_setRoot(rootDir);
  // If default.zip cannot be written, preload.zip is not attempted.
  if (!writeArchive("data/default.zip", databases.defaults) || !writeArchive("data/preload.zip", databases.preload)) {
    std::fprintf(stderr, "defaultdb: cannot write the archives in %s/data\n", rootDir.c_str());
    return 1;
  }
  return 0;
}
