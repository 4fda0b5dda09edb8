// si_dump: tunes a transport stream through the receiver's tuner, demultiplexer and SI manager and
// prints every table the manager collected as JSON.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "collect.h"

namespace {

// Exactly one form is accepted, as checked after parsing. --events takes no value, while every
// other option consumes the next argument.
const char kUsage[] =
    "usage: si_dump --file STREAM.ts [--seconds N]\n"
    "       si_dump --root ROOT --frequency F [--selector S] [--front-end T] [--seconds N]\n"
    "       (either form with --events: also the programme events, texts decoded through the character\n"
    "       tables of --charsets DIR (ISO8859.dat and uppercase.dat), else of the receiver root's\n"
    "       data/resources.zip (ROOT, or this build's root); without tables it stops with status 1)\n"
    "\n"
    "Tunes a stream (a file directly, or a frequency of the stream table inside a receiver root) through\n"
    "the tuner, demultiplexer and SI manager, waits until the collected tables stop changing (at most N\n"
    "seconds per phase, default 20), and prints PAT, PMTs, CAT, NIT, SDT, EIT and TDT/TOT as JSON.\n"
    "Frequencies in kHz for satellite, Hz for cable (front end 2) and terrestrial (4).\n";

}  // namespace

int main(int argc, char** argv) {
  DumpRequest request;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--file" && more) {
      request.file = argv[++i];
    } else if (a == "--root" && more) {
      request.root = argv[++i];
    } else if (a == "--frequency" && more) {
      // Base 0 also accepts "0x" hexadecimal and leading-zero octal values, as does --selector.
      request.frequency = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
    } else if (a == "--selector" && more) {
      request.selector = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
    } else if (a == "--front-end" && more) {
      request.frontEnd = std::atoi(argv[++i]);
    } else if (a == "--events") {
      request.events = true;
    } else if (a == "--charsets" && more) {
      request.charsets = argv[++i];
    } else if (a == "--seconds" && more) {
      request.seconds = std::atoi(argv[++i]);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // Passes only when exactly one source is named. A file with no root or frequency gives false ==
  // true and continues; a file plus root and frequency gives false == false, and nothing at all
  // gives true == true, so both of those print the usage and exit with 2.
  if (request.file.empty() == (request.root.empty() || request.frequency == 0)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The receiver's diagnostics ("demux: New stream: ...") go to standard error; the JSON alone to
  // standard output.
  std::fflush(stdout);
  // The JSON goes to a duplicate of the original standard output, and descriptor 1 then points at
  // standard error, so receiver output printed during the dump cannot mix into the document.
  FILE* json = fdopen(dup(1), "w");
  dup2(2, 1);
  std::string doc = si_dumpStream(request);
  // An empty document means si_dumpStream already printed its reason to standard error.
  if (doc.empty() || !json) return 1;
  std::fputs(doc.c_str(), json);
  std::fclose(json);
  return 0;
}
