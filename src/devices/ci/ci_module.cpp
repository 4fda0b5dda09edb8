/*
 * Emulates the MMI side of a CI module from a text description. ciModuleInsertText parses lines
 * into menu, list and enquiry nodes, checks every target, and replaces the whole state under
 * g_lock. ciModuleSend reads one object from the host, logs it, and moves along g_path, the stack
 * of shown nodes, queuing encoded replies in g_out. ciModulePoll hands those replies out one at a
 * time, oldest first. enter_menu always starts at the first node parsed.
 */
#include "devices/ci/ci_module.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "devices/ci/mmi_apdu.h"

namespace {

// logLocked drops the oldest lines beyond this count.
constexpr size_t kLogMax = 32;

// blind and length apply only to enquiries. For a menu, targets runs parallel to texts; a list has
// no targets, so any answer to it goes back.
struct Node {
  enum Kind { Menu, List, Enquiry } kind = Menu;
  std::string id;
  std::string title, subtitle, bottom;  // an enquiry's text is its title
  std::vector<std::string> texts;       // choices or entries
  std::vector<std::string> targets;     // per choice; an enquiry's one target
  bool blind = false;
  int length = 0;
};

struct Tree {
  std::vector<Node> nodes;
  std::map<std::string, size_t> byId;
};

std::mutex g_lock;
bool g_present = false;
Tree g_tree;
std::vector<size_t> g_path;  // the nodes shown, the current last
// Encoded objects waiting for ciModulePoll, oldest at the front.
std::deque<MmiBuffer> g_out;
std::deque<std::string> g_log;

// Strips spaces, tabs and carriage returns, so CRLF files parse; a line of only whitespace becomes
// empty.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Splits on '|' and trims each field. getline yields no empty last field after a trailing '|', so
// one is added: "a|b|" gives {"a", "b", ""}.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string f;
  while (std::getline(in, f, '|')) out.push_back(trim(f));
  if (!line.empty() && line.back() == '|') out.emplace_back();
  return out;
}

void appendText(MmiBuffer* body, const std::string& text) {
  apduAppend(body, kTagTextLast, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
}

// An enquiry's body is the blind flag byte, the answer length byte, then the raw text. A menu or
// list starts with a byte for the entry count, followed by the title, subtitle, bottom and each
// entry as text objects.
MmiBuffer encode(const Node& n) {
  MmiBuffer body;
  if (n.kind == Node::Enquiry) {
    body = {uint8_t(n.blind ? 1 : 0), uint8_t(n.length)};
    body.insert(body.end(), n.title.begin(), n.title.end());
    return apduMake(kTagEnq, body);
  }
  body.push_back(uint8_t(n.texts.size()));
  for (const std::string* t : {&n.title, &n.subtitle, &n.bottom}) appendText(&body, *t);
  for (const std::string& t : n.texts) appendText(&body, t);
  return apduMake(n.kind == Node::Menu ? kTagMenuLast : kTagListLast, body);
}

// "close N" passes only for N from 0 to 255 with nothing after it; %c catches a tail, so "close
// 5x" scans two items and is refused.
bool validTarget(const Tree& t, const std::string& target) {
  if (target == "back" || target == "close" || t.byId.count(target)) return true;
  int seconds = 0;
  char rest = 0;
  return std::sscanf(target.c_str(), "close %d%c", &seconds, &rest) == 1 && seconds >= 0 && seconds <= 255;
}

// Each line holds a kind, whitespace, then '|'-separated fields starting with the id. Ids may not
// be "back" or start with "close", so targets stay unambiguous. Targets are checked only after
// every node is read, so a node may name one defined further down.
bool parse(const std::string& text, Tree* tree, std::string* error) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    const size_t space = line.find_first_of(" \t");
    if (space == std::string::npos) return fail("a node needs a kind and an id");
    const std::string kind = line.substr(0, space);
    std::vector<std::string> f = fields(line.substr(space + 1));
    Node n;
    n.id = f.empty() ? "" : f[0];
    if (n.id.empty() || n.id == "back" || n.id.rfind("close", 0) == 0) return fail("bad node id");
    if (tree->byId.count(n.id)) return fail("node " + n.id + " twice");
    if (kind == "menu" || kind == "list") {
      if (f.size() < 4) return fail(kind + " ID | TITLE | SUBTITLE | BOTTOM | ...");
      n.kind = kind == "menu" ? Node::Menu : Node::List;
      n.title = f[1], n.subtitle = f[2], n.bottom = f[3];
      for (size_t i = 4; i < f.size(); i++) {
        if (n.kind == Node::List) {
          n.texts.push_back(f[i]);
          continue;
        }
        // The last '>' splits the choice, so its text may itself contain '>': "a > b > n2" gives
        // text "a > b" and target "n2".
        const size_t arrow = f[i].rfind('>');
        if (arrow == std::string::npos) return fail("a choice needs '> TARGET'");
        n.texts.push_back(trim(f[i].substr(0, arrow)));
        n.targets.push_back(trim(f[i].substr(arrow + 1)));
      }
      // The entry count is written into a single byte of the encoded object.
      if (n.texts.size() > 254) return fail("too many choices");
    } else if (kind == "enq") {
      if (f.size() != 5) return fail("enq ID | TEXT | LENGTH | blind|open | TARGET");
      n.kind = Node::Enquiry;
      n.title = f[1];
      char rest = 0;
      if (std::sscanf(f[2].c_str(), "%d%c", &n.length, &rest) != 1 || n.length < 0 || n.length > 255)
        return fail("LENGTH must be 0 to 255");
      if (f[3] != "blind" && f[3] != "open") return fail("blind or open");
      n.blind = f[3] == "blind";
      n.targets.push_back(f[4]);
    } else {
      return fail("unknown kind " + kind);
    }
    // Encoded here so that every accepted node can later be sent as one object.
    if (int32_t(encode(n).size()) > kMmiObjectMax) return fail("node " + n.id + " does not fit one object");
    tree->byId[n.id] = tree->nodes.size();
    tree->nodes.push_back(std::move(n));
  }
  // A description of only blank and comment lines is refused.
  if (tree->nodes.empty()) return *error = "no nodes", false;
  for (const Node& n : tree->nodes)
    for (const std::string& target : n.targets)
      if (!validTarget(*tree, target)) return *error = "node " + n.id + ": unknown target " + target, false;
  return true;
}

void logLocked(const std::string& line) {
  g_log.push_back(line);
  while (g_log.size() > kLogMax) g_log.pop_front();
}

void showLocked(size_t node) {
  g_path.push_back(node);
  g_out.push_back(encode(g_tree.nodes[node]));
}

// The body is 0 to close at once, or 1 followed by the delay in seconds.
void closeLocked(int seconds) {
  g_path.clear();
  MmiBuffer body{uint8_t(seconds > 0 ? 1 : 0)};
  if (seconds > 0) body.push_back(uint8_t(seconds));
  g_out.push_back(apduMake(kTagCloseMmi, body));
}

// Pops the shown node. The node beneath is popped and pushed again by showLocked, so it is
// re-encoded and re-sent: path [0, 3] becomes [0], and node 0 is queued again. With nothing left,
// the MMI closes.
void backLocked() {
  if (!g_path.empty()) g_path.pop_back();
  if (g_path.empty()) return closeLocked(0);
  const size_t node = g_path.back();
  g_path.pop_back();
  showLocked(node);
}

// "close" is matched before "close N"; an id not in the tree queues nothing.
void goLocked(const std::string& target) {
  int seconds = 0;
  if (target == "back") return backLocked();
  if (target == "close") return closeLocked(0);
  if (std::sscanf(target.c_str(), "close %d", &seconds) == 1) return closeLocked(seconds);
  if (auto it = g_tree.byId.find(target); it != g_tree.byId.end()) showLocked(it->second);
}

// Upper-case bytes separated by single spaces, e.g. "01 0A FF".
std::string hex(const uint8_t* p, int32_t n) {
  std::string s;
  char b[4];
  for (int32_t i = 0; i < n; i++) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    s += b;
  }
  return s;
}

}  // namespace

// Parses into a local tree before taking the lock, so a failing text leaves the current module as
// it was. Success resets the path, the queued objects and the log.
bool ciModuleInsertText(const std::string& text, std::string* error) {
  Tree tree;
  std::string why;
  if (!parse(text, &tree, &why)) {
    if (error) *error = why;
    return false;
  }
  std::lock_guard lock(g_lock);
  g_tree = std::move(tree);
  g_present = true;
  g_path.clear();
  g_out.clear();
  g_log.clear();
  return true;
}

bool ciModuleInsertFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return ciModuleInsertText(text.str(), error);
}

// The log is kept across removal.
void ciModuleRemove() {
  std::lock_guard lock(g_lock);
  g_present = false;
  g_tree = Tree();
  g_path.clear();
  g_out.clear();
}

bool ciModulePresent() {
  std::lock_guard lock(g_lock);
  return g_present;
}

// Returns -1 for an unreadable object or when no module is present, otherwise 0, even for tags it
// only logs.
int ciModuleSend(const uint8_t* data, int32_t size) {
  ApduView v;
  if (!apduRead(data, size, &v)) return -1;
  std::lock_guard lock(g_lock);
  if (!g_present) return -1;
  const Node* shown = g_path.empty() ? nullptr : &g_tree.nodes[g_path.back()];
  switch (v.tag) {
    case kTagEnterMenu:
      logLocked("enter_menu");
      g_path.clear();
      g_out.clear();
      // The display-control object is queued ahead of the first node, and anything still pending
      // is dropped.
      g_out.push_back(apduMake(kTagDisplayControl, {0x01, 0x01}));
      showLocked(0);
      break;
    case kTagCloseMmi:
      logLocked("close_mmi");
      g_path.clear();
      g_out.clear();
      break;
    case kTagDisplayReply:
      logLocked("display_reply " + hex(v.body, v.length));
      break;
    case kTagMenuAnsw: {
      // An empty body counts as choice 0. On a menu, a choice from 1 to the target count follows
      // targets[choice − 1]; any other answer, or any answer to a list, goes back. For example,
      // answer 2 follows targets[1] and answer 0 goes back.
      const int choice = v.length >= 1 ? v.body[0] : 0;
      logLocked("menu_answ " + std::to_string(choice));
      if (!shown || shown->kind == Node::Enquiry) break;
      if (shown->kind == Node::Menu && choice >= 1 && size_t(choice) <= shown->targets.size())
        goLocked(shown->targets[size_t(choice - 1)]);
      else
        backLocked();
      break;
    }
    case kTagAnsw: {
      // A first byte of 1 means text was given, and the bytes after it are the answer; anything
      // else goes back.
      const bool given = v.length >= 1 && v.body[0] == 1;
      logLocked(given ? "answ 1 " + std::string(v.body + 1, v.body + v.length) : "answ 0");
      if (!shown || shown->kind != Node::Enquiry) break;
      if (given)
        goLocked(shown->targets[0]);
      else
        backLocked();
      break;
    }
    default:
      logLocked("object " + hex(data, std::min<int32_t>(v.size, 3)));
      break;
  }
  return 0;
}

int32_t ciModulePoll(uint8_t* buffer, int32_t capacity) {
  std::lock_guard lock(g_lock);
  // -1 when no module is present, nothing is queued, there is no buffer or the object exceeds
  // capacity; otherwise the object's byte count.
  if (!g_present || g_out.empty()) return -1;
  MmiBuffer object = std::move(g_out.front());
  g_out.pop_front();
  if (!buffer || int32_t(object.size()) > capacity) return -1;
  std::copy(object.begin(), object.end(), buffer);
  return int32_t(object.size());
}

std::vector<std::string> ciModuleLog() {
  std::lock_guard lock(g_lock);
  return {g_log.begin(), g_log.end()};
}

std::string ciModuleNode() {
  std::lock_guard lock(g_lock);
  // The id of the node shown last, or empty when none is shown.
  return g_path.empty() ? std::string() : g_tree.nodes[g_path.back()].id;
}
