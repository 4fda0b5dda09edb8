// streamgen: writes the broadcast stream files and their manifests from the fixture description.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"
#include "generate.h"
#include "test_card.h"

namespace fs = std::filesystem;
using namespace streamgen;

namespace {

// Printed to stdout for --help and to stderr when --fixture or --out is missing.
const char* kHelp =
    "usage: streamgen --fixture FILE --out DIR [--time TIME] [--only FILE] [--cards DIR]\n"
    "\n"
    "Writes one MPEG-2 transport stream per transport of the fixture that names a file, under DIR\n"
    "(e.g. DIR/sat/astra_10744.ts), a manifest beside each (DIR/sat/astra_10744.json) and an index of\n"
    "all of them (DIR/index.json). Files whose content is unchanged are not rewritten.\n"
    "\n"
    "  --fixture FILE  the fixture description (assets/streams/broadcast.txt); given again, the files\n"
    "                  are read as one description, in order\n"
    "  --out DIR       where the stream tree goes\n"
    "  --time TIME     broadcast time: YYYY-MM-DDTHH:MM:SSZ (UTC), or 'today' for the current hour\n"
    "                  (default 2013-03-26T12:00:00Z)\n"
    "  --only FILE     write only this stream (as named in the fixture, e.g. sat/astra_10744.ts)\n"
    "  --cards DIR     MPEG-2 video as moving test cards made with ffmpeg, kept in DIR between runs\n"
    "                  (without it: a still grey picture)\n"
    "  --help          this text\n";

// Writes through a temporary file and a rename, and only when the content differs.
bool writeIfChanged(const fs::path& p, const std::string& data) {
  // An identical existing file is left untouched; a file that cannot be read, including one that
  // does not exist yet, is written.
  std::string old;
  if (readFile(p.string(), old) && old == data) return true;
  std::error_code ec;
  // A failure here is ignored in itself; it shows up when the stream below cannot open and the
  // write fails.
  fs::create_directories(p.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays in one directory and readers
  // never see a half-written file.
  fs::path tmp = p;
  tmp += ".tmp";
  {
    // The inner scope closes the stream, flushing it, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size()))) return false;
  }
  // The rename replaces any existing target; its failure comes back through `ec` as false.
  fs::rename(tmp, p, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  // Each --fixture appends a path; the files are later joined in this order.
  std::vector<std::string> fixturePaths;
  std::string outDir, timeText = "2013-03-26T12:00:00Z", only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and advances `i` past it; a missing value ends the
    // program with status 2.
    auto value = [&](std::string& dst) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "streamgen: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      dst = argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--fixture")
      value(fixturePaths.emplace_back());
    else if (a == "--out")
      value(outDir);
    else if (a == "--time")
      value(timeText);
    else if (a == "--only")
      value(only);
    else if (a == "--cards") {
      std::string folder;
      value(folder);
      // The folder is handed over while parsing, before any stream is generated.
      setTestCardFolder(folder);
    } else {
      std::fprintf(stderr, "streamgen: unknown argument %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  if (fixturePaths.empty() || outDir.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  int64_t base = 0;
  // 'today' rounds the current time down to the hour: 1000007 % 3600 = 2807, giving 997200.
  if (timeText == "today") {
    base = static_cast<int64_t>(std::time(nullptr));
    base -= base % 3600;
  } else if (!parseIsoTime(timeText, base)) {
    std::fprintf(stderr, "streamgen: bad --time %s\n", timeText.c_str());
    return 2;
  }
  std::string text, error;
  for (const std::string& path : fixturePaths) {
    std::string part;
    if (!readFile(path, part)) {
      std::fprintf(stderr, "streamgen: cannot read %s\n", path.c_str());
      return 1;
    }
    // The newline keeps the last line of one file from joining the first line of the next; error
    // line numbers count through the joined text, and the message names only the last path.
    text += part + "\n";
  }
  Fixture fixture;
  if (!parseFixture(text, fixture, error)) {
    std::fprintf(stderr, "%s: %s\n", fixturePaths.back().c_str(), error.c_str());
    return 1;
  }
  Json index = Json::object();
  index.set("time", isoTime(base));
  Json files = Json::array();
  // Without --only nothing needs matching; with it, `found` turns true only when a transport's
  // file equals it.
  bool found = only.empty();
  try {
    for (const Transport& t : fixture.transports) {
      if (t.file.empty()) continue;
      // Every transport with a file is listed, even those --only skips.
      files.push(t.file);
      if (!only.empty() && t.file != only) continue;
      found = true;
      // Generation may throw; the exception ends the run with status 1.
      StreamFile s = generateStream(fixture, t, base);
      fs::path ts = fs::path(outDir) / s.path;
      fs::path manifest = ts;
      manifest.replace_extension(".json");
      if (!writeIfChanged(ts, std::string(s.data.begin(), s.data.end())) ||
          !writeIfChanged(manifest, s.manifest.dump(2))) {
        std::fprintf(stderr, "streamgen: cannot write %s\n", ts.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "streamgen: %s\n", e.what());
    return 1;
  }
  if (!found) {
    std::fprintf(stderr, "streamgen: no stream %s in the fixture\n", only.c_str());
    return 1;
  }
  index.set("files", files);
  // The index is written only on a full run.
  if (only.empty() && !writeIfChanged(fs::path(outDir) / "index.json", index.dump(2))) return 1;
  return 0;
}
