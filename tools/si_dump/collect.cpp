/*
 * Runs one SI capture and returns it as a JSON document. si_dumpStream installs the time-section
 * hook, prepares the character tables when events are wanted, opens a stream file or tunes a
 * frequency, and waits with settle until the store's fingerprint stops changing. It does this once
 * for present/following and once more after asking for the schedule. It then copies each table
 * kind out of the SI manager's store and turns the sections into JSON through si_json and
 * events_json. g_time is shared between the hook and the readers and is accessed only under
 * g_timeLock.
 */
#include "collect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "devices/demux/demux.h"
#include "devices/tuner/tuner.h"
#include "events_json.h"
#include "graphics/files/charset_loader.h"
#include "host/root.h"
#include "runtime/process.h"
#include "runtime/text/charset_tables.h"
#include "runtime/time/clock.h"
#include "si_json.h"

namespace {

std::mutex g_timeLock;
std::vector<uint8_t> g_time;  // the time section the manager used

// Each accepted time section replaces the previous copy, so the last TDT or TOT seen is the one
// printed.
int keepTime(const uint8_t* section, int length) {
  std::lock_guard lock(g_timeLock);
  g_time.assign(section, section + length);
  return 1;
}

void quietClock(int) {}

// A fingerprint of the store: names and versions, so the wait ends once nothing changes any more.
std::string fingerprint() {
  std::string f;
  siWithStore(
      0,
      [](const SiStore* store, void* user) {
        auto& out = *static_cast<std::string*>(user);
        // Each stored entry contributes its key and version, and the size of the kept time section
        // is appended below, so a new table, a version bump or a time section of another length
        // changes the fingerprint.
        for (ListNode* n = store->entries ? store->entries->first : nullptr; n; n = n->next)
          out += std::string(n->key) + ":" + std::to_string(si_version(siStore_find(store, n->key))) + ";";
      },
      &f);
  std::lock_guard lock(g_timeLock);
  return f + std::to_string(g_time.size());
}

// Polls every 100 ms for at most seconds*10 polls, stopping after ten equal fingerprints in a row,
// that is one second without change; seconds = 20 gives at most 200 polls.
void settle(int seconds) {
  std::string last;
  int same = 0;
  for (int waited = 0; waited < seconds * 10 && same < 10; ++waited) {
    process_sleep(100);
    std::string now = fingerprint();
    same = now == last && !now.empty() ? same + 1 : 0;
    last = now;
  }
}

// The pointers point into t, so the list must be used before t is freed.
SectionList sectionsOf(const SiTable* t) {
  SectionList list;
  for (int i = 0; i < siTable_count(t); ++i) list.push_back(siTable_section(t, i));
  return list;
}

// A null table adds nothing. The table is freed only after its JSON is built, as the section
// pointers require.
void addTable(std::vector<std::string>& out, SiTable* t, std::string (*json)(const SectionList&)) {
  if (t) out.push_back(json(sectionsOf(t)));
  siFreeTable(t);
}

// Every stored EIT section, grouped into tables by table id, service and transport.
std::vector<std::string> eitTables() {
  SiTable* all = nullptr;
  siWithStore(
      0,
      [](const SiStore* store, void* user) {
        *static_cast<SiTable**>(user) = siStore_copyMatching(store, "EIT", nullptr, nullptr, 1 << 30);
      },
      &all);
  std::map<std::tuple<int, int, int, int>, std::map<int, const uint8_t*>> tables;
  for (int i = 0; i < siTable_count(all); ++i) {
    const uint8_t* s = siTable_section(all, i);
    // The key is table id, service id (the extension), transport_stream_id (bytes 8-9) and
    // original_network_id (bytes 10-11). The inner map orders sections by number and keeps one
    // section per number.
    tables[{s[0], si_extension(s), (s[8] << 8) | s[9], (s[10] << 8) | s[11]}][si_sectionNumber(s)] = s;
  }
  std::vector<std::string> out;
  for (auto& [key, sections] : tables) {
    SectionList list;
    for (auto& [number, s] : sections) list.push_back(s);
    out.push_back(json_eit(list));
  }
  siFreeTable(all);
  return out;
}

// The same layout as a JSON array member of the top-level object; the last member gets no trailing
// comma.
void printList(std::string& doc, const char* name, const std::vector<std::string>& items, bool last) {
  doc += std::string("  \"") + name + "\": [";
  for (size_t i = 0; i < items.size(); ++i) doc += (i ? ",\n    " : "\n    ") + items[i];
  doc += items.empty() ? "]" : "\n  ]";
  doc += last ? "\n" : ",\n";
}

// Event texts decode through the character tables: those of --charsets, else those of the receiver
// root (the one given, or this build's). Without them every name would come out empty.
bool eventTextsReady(const DumpRequest& request) {
  if (!request.charsets.empty()) {
    json_useCharsetFolder(request.charsets);
  } else {
    host_setRoot(request.root.empty() ? ORB_DEFAULT_ROOT : request.root);
    charset_useResourceArchive();
  }
  // A result of 1 means the tables loaded; anything else stops the dump before a stream is opened.
  if (charset_loadTables() == 1) return true;
  std::fprintf(stderr, "si_dump: no character tables in %s: event texts cannot be decoded (give --charsets DIR)\n",
               request.charsets.empty() ? (host_root() + "/" + kCharsetArchive).c_str() : request.charsets.c_str());
  return false;
}

}  // namespace

std::string si_dumpStream(const DumpRequest& request) {
  process_init();
  clock_setListener(quietClock);
  // The hook is installed before any input starts, so the first time section is already caught.
  siSetAcceptHook(keepTime);
  if (request.events && !eventTextsReady(request)) return {};
  siStartInput(0, false);
  if (!request.file.empty()) {
    if (demux_setStream(request.file.c_str()) < 0) {
      std::fprintf(stderr, "si_dump: cannot open %s\n", request.file.c_str());
      return {};
    }
  } else {
    host_setRoot(request.root);
    int types[] = {request.frontEnd};
    tuner_open(1, types);
    tuner_setConnection(1);
    TuneParams params;
    params.frequency = request.frequency;
    params.selector = request.selector;
    // Tuning alone is not enough: tuner 0 must also report a lock, otherwise there is no stream to
    // collect from.
    if (tuner_tune(0, &params) < 0 || tuner_status(0) != kTunerLocked) {
      std::fprintf(stderr, "si_dump: no stream for %u (selector %u) in %s\n", request.frequency, request.selector,
                   request.root.c_str());
      return {};
    }
  }
  // First the tables of a tuning, with present/following; then the schedule as the guide asks for it.
  siStartInput(0, true);
  settle(request.seconds);
  std::vector<std::string> eits = eitTables();
  siSetScheduleWanted(true, 0, true);
  settle(request.seconds);
  // Schedule tables are added only when their JSON differs from every table of the first phase, so
  // an unchanged present/following table is not listed twice.
  for (const std::string& e : eitTables())
    if (std::find(eits.begin(), eits.end(), e) == eits.end()) eits.push_back(e);

  std::vector<std::string> pat, pmt, cat, nit, sdt, tdt, tot, events;
  if (request.events) events = json_storedEvents(0);
  SiTable* pats = siGetPat(0);
  if (pats) {
    pat.push_back(json_pat(sectionsOf(pats)));
    for (const uint8_t* s : sectionsOf(pats))
      for (int at = 8; at + 4 <= si_sectionTotal(s) - 4; at += 4) {
        int program = (s[at] << 8) | s[at + 1], pid = ((s[at + 2] & 0x1F) << 8) | s[at + 3];
        SiTable* t = program ? siGetPmt(program, 0) : nullptr;
        if (t) pmt.push_back(json_pmt(sectionsOf(t), pid));
        siFreeTable(t);
      }
  }
  siFreeTable(pats);
  SiTable* cats = nullptr;
  siWithStore(
      0,
      [](const SiStore* store, void* user) {
        *static_cast<SiTable**>(user) = siStore_copyMatching(store, "CAT", nullptr, nullptr, 1);
      },
      &cats);
  addTable(cat, cats, json_cat);
  addTable(nit, siGetNit(0), json_nit);
  addTable(sdt, siGetSdt(0), json_sdt);
  {
    std::lock_guard lock(g_timeLock);
    // Table id 0x73 is a TOT, so it goes to "tot"; any other kept time section is printed as a
    // TDT.
    if (!g_time.empty()) (g_time[0] == 0x73 ? tot : tdt).push_back(json_time(g_time.data(), int(g_time.size())));
  }
  siStartInput(0, false);
  demux_setStream(nullptr);

  // "events" is present only with --events and sits before "tot", which closes the object.
  std::string doc = "{\n";
  printList(doc, "pat", pat, false);
  printList(doc, "pmt", pmt, false);
  printList(doc, "cat", cat, false);
  printList(doc, "nit", nit, false);
  printList(doc, "sdt", sdt, false);
  printList(doc, "eit", eits, false);
  printList(doc, "tdt", tdt, false);
  if (request.events) printList(doc, "events", events, false);
  printList(doc, "tot", tot, true);
  return doc + "}\n";
}
