// Missing and overflowing texts.
#include "text_checks.h"

// Each language is checked against the ids the code names and against every id of the first
// language, taken as English; then each room's string is measured in every language that has it
// and reported when wider than its room. A string missing from a language is reported only as
// missing, not again under widths.
std::vector<std::string> texts_check(const std::vector<std::pair<std::string, TextTable>>& languages,
                                     const std::vector<int32_t>& codeIds, const std::vector<TextRoom>& rooms,
                                     TextMeasure& measure) {
  std::vector<std::string> faults;
  // With no languages there is nothing to compare, so no faults.
  if (languages.empty()) return faults;
  const TextTable& english = languages.front().second;
  for (const auto& [code, table] : languages) {
    for (int32_t id : codeIds)
      if (!table.count(id)) faults.push_back(code + " lacks string " + std::to_string(id) + ", which the code names");
    for (const auto& [id, text] : english)
      if (!table.count(id)) faults.push_back(code + " lacks string " + std::to_string(id) + " of en");
  }
  for (const TextRoom& room : rooms) {
    if (!english.count(room.id)) faults.push_back("widths: string " + std::to_string(room.id) + " is not in en");
    for (const auto& [code, table] : languages) {
      auto it = table.find(room.id);
      if (it == table.end()) continue;
      int32_t w = measure.width(it->second, room.size);
      // A negative width means no font could measure; checking stops and the faults found so far
      // are returned with this one.
      if (w < 0) {
        faults.push_back("no font to measure text widths with");
        return faults;
      }
      if (w > room.width)
        faults.push_back(code + " string " + std::to_string(room.id) + " \"" + utf16_toUtf8(it->second) + "\" is " +
                         std::to_string(w) + " px wide at " + std::to_string(room.size) + " px, its room is " +
                         std::to_string(room.width) + " px");
    }
  }
  return faults;
}
