// Missing and overflowing texts.
#include "text_checks.h"

#include <cctype>

std::vector<int32_t> textIds_parse(const std::string& header, std::vector<std::string>& errors) {
  std::vector<int32_t> ids;
  size_t at = header.find("#define ORB_BUNDLE_STRING_IDS(X)");
  if (at == std::string::npos) {
    errors.push_back("string ids: no ORB_BUNDLE_STRING_IDS list");
    return ids;
  }
  // The list runs while its lines end in a backslash.
  size_t end = at;
  while (end < header.size()) {
    size_t eol = header.find('\n', end);
    if (eol == std::string::npos) eol = header.size();
    size_t last = header.find_last_not_of(" \t\r", eol - 1);
    end = eol + 1;
    if (last == std::string::npos || last < at || header[last] != '\\') break;
  }
  std::string list = header.substr(at, end - at);
  // Entries read "X(NAME, id)" or "X(NAME, id, ...)".
  for (size_t x = list.find("X("); x != std::string::npos; x = list.find("X(", x + 2)) {
    if (x > 0 && (std::isalnum(static_cast<unsigned char>(list[x - 1])) || list[x - 1] == '_')) continue;
    size_t comma = list.find(',', x);
    if (comma == std::string::npos) break;
    size_t digits = list.find_first_not_of(" \t", comma + 1);
    size_t stop = list.find_first_not_of("0123456789", digits);
    if (digits == std::string::npos || stop == digits || stop == std::string::npos) continue;
    size_t next = list.find_first_not_of(" \t", stop);
    if (next != std::string::npos && (list[next] == ',' || list[next] == ')'))
      ids.push_back(std::stoi(list.substr(digits, stop - digits)));
  }
  if (ids.empty()) errors.push_back("string ids: the ORB_BUNDLE_STRING_IDS list names no id");
  return ids;
}

std::vector<std::string> texts_check(const std::vector<std::pair<std::string, TextTable>>& languages,
                                     const std::vector<int32_t>& codeIds, const std::vector<TextRoom>& rooms,
                                     TextMeasure& measure) {
  std::vector<std::string> faults;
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
