/*
 * Turns the EIT sections in the SI manager's store into programme events through the EPG code.
 * json_storedEvents copies every EIT section of an input into a new EpgTable, visits each service
 * and its events over the whole time range, and appends one JSON object per event to Out.items.
 * The texts are decoded by the EPG code through the character tables, which json_useCharsetFolder
 * can point at a folder of loose files.
 */
#include "events_json.h"

#include <cstdio>
#include <ctime>

#include "broadcast/epg/epg_table.h"
#include "broadcast/si/si_manager.h"
#include "graphics/files/charset_loader.h"
#include "runtime/text/charset_tables.h"

namespace {

std::string jsonText(const EpgText& text) {
  std::string out = "\"";
  char unit[8];
  for (char16_t u : text) {
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
      out += static_cast<char>(u);
    } else {
      std::snprintf(unit, sizeof unit, "\\u%04x", static_cast<unsigned>(u));
      out += unit;
    }
  }
  return out + "\"";
}

// Seconds since 1970 printed as a quoted UTC timestamp: 0 gives "1970-01-01T00:00:00Z" and 90061
// gives "1970-01-02T01:01:01Z".
std::string isoTime(uint32_t t) {
  time_t seconds = static_cast<time_t>(t);
  struct tm tm;
  gmtime_r(&seconds, &tm);
  char s[80];  // room for any int in every field, so the compiler sees no truncation
  std::snprintf(s, sizeof s, "\"%04d-%02d-%02dT%02d:%02d:%02dZ\"", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return s;
}

// Passed as the user pointer to both callbacks, so serviceJson can reach the table and eventJson
// the list.
struct Out {
  const EpgTable* table;
  std::vector<std::string> items;
};

void eventJson(const EpgEvent* e, void* user) {
  char head[160];
  std::snprintf(head, sizeof head,
                "{\"service_id\": %u, \"transport_stream_id\": %u, \"original_network_id\": %u, \"event_id\": %u, "
                "\"start\": ",
                e->service.sid, e->service.tsid, e->service.onid, e->eventId);
  static_cast<Out*>(user)->items.push_back(head + isoTime(e->start) + ", \"duration\": " + std::to_string(e->duration) +
                                           ", \"title\": " + jsonText(e->title) + ", \"text\": " + jsonText(e->text) +
                                           ", \"extended\": " + jsonText(e->extended) + "}");
}

void serviceJson(EpgService service, void* user) {
  // The range from 0 to 0xFFFFFFFF covers every start time a uint32_t can hold, so each event of
  // the service is visited.
  epgTable_between(static_cast<Out*>(user)->table, service, 0, 0xFFFFFFFFu, eventJson, user);
}

std::string g_charsets;

int32_t folderTables(const char* member, void* dst, int32_t capacity) {
  return charset_loadFromFolder(g_charsets.c_str(), member, dst, capacity);
}

}  // namespace

void json_useCharsetFolder(const std::string& folder) {
  // The loaded tables are dropped so the next lookup reads through folderTables from the new
  // folder.
  g_charsets = folder;
  charset_unloadTables();
  charset_setTableLoader(folderTables);
}

std::vector<std::string> json_storedEvents(int input) {
  SiTable* sections = nullptr;
  siWithStore(
      input,
      [](const SiStore* store, void* user) {
        *static_cast<SiTable**>(user) = siStore_copyMatching(store, "EIT", nullptr, nullptr, 1 << 30);
      },
      &sections);
  EpgTable* table = epgTable_new();
  epgTable_addSections(table, sections);
  siFreeTable(sections);
  Out out{table, {}};
  epgTable_forEachService(table, serviceJson, &out);
  // Events are only read during the walk above, so the table can be deleted before the strings are
  // returned.
  epgTable_delete(table);
  return out.items;
}
