/*
 * Reads and runs the remote's scripts. script_parse turns the source into numbered lines, dropping
 * blank lines and '#' lines. script_check runs every step with execute false, which checks its
 * words and conditions without acting. script_run then runs the steps with execute true, printing
 * each line and stopping at the first failure. A verb finds its function through the commands()
 * table, and one function both checks and acts, so each keeps its usage checks before the line
 * that returns when execute is false. Keys and text reach the receiver as host events through
 * shell_inject, conditions go to remote_evaluate, and nothing may follow close.
 */
#include "script.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "app/osd/osd_manager.h"
#include "app/system/shell.h"
#include "app_screens.h"
#include "ci_probe.h"
#include "conditions.h"
#include "dump.h"
#include "gui/core/gui_lock.h"
#include "host/display.h"
#include "host/keyboard.h"
#include "host/png_writer.h"
#include "observer.h"
#include "runtime/input/remote_keys.h"
#include "runtime/time/clock.h"
#include "test_gui.h"
#include "test_windows.h"
#include "text_fit.h"
#include "viewing_steps.h"
#include "widget_form.h"
#include "widget_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

// args holds every word after the verb; rest keeps the text after the verb with its spacing, for
// steps that take free text.
struct Step {
  std::string verb;
  Args args;
  std::string rest;  // everything after the verb
};

// The blanks that separate words, the same set the stream's >> skips.
constexpr const char* kBlanks = " \t\n\v\f\r";

// The text after its first word and the blanks that follow it ("" when there is none).
std::string afterFirstWord(const std::string& text) {
  // For example, "  repeat 3  KEY_OK" has its word at 2, the gap at 8 and the next word at 9,
  // giving "3  KEY_OK"; an npos at any stage passes through to the empty result.
  size_t word = text.find_first_not_of(kBlanks);
  size_t gap = word == std::string::npos ? word : text.find_first_of(kBlanks, word);
  size_t next = gap == std::string::npos ? gap : text.find_first_not_of(kBlanks, gap);
  return next == std::string::npos ? std::string() : text.substr(next);
}

// The verb is the first word; rest is cut from the raw text rather than joined from args, so inner
// spaces survive.
Step split(const std::string& text) {
  Step step;
  std::istringstream in(text);
  in >> step.verb;
  std::string word;
  while (in >> word) step.args.push_back(word);
  step.rest = afterFirstWord(text);
  return step;
}

// Returns false so it can end a chain such as "return ok || fail(error, why)".
bool fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// A key as the window would report it: "Home", "Keypad 5", "Ctrl+M", "Shift+a"; or a remote key
// "KEY_MENU", which goes in as a chord would.
struct ScriptKey {
  bool remote = false;
  uint16_t code = 0;
  int32_t keycode = 0, scancode = 0;
  uint16_t displayModifiers = 0, hostModifiers = 0;
};

bool parseKey(const std::string& text, ScriptKey* key, std::string* error) {
  if (text.rfind("KEY_", 0) == 0) {
    key->remote = true;
    key->code = remote_keyCode(text);
    // kKeyNone means the name is not a remote key.
    return key->code != kKeyNone || fail(error, "unknown remote key \"" + text + "\"");
  }
  std::string name = text;
  // Leading Ctrl+, Shift+ and Alt+ are peeled off one at a time: "Ctrl+Shift+a" leaves "a" with
  // two modifiers, and "Ctrl++" leaves "+" with Ctrl, because a '+' at the start or end stops the
  // loop. An unknown word before '+' also stops it, and the whole remainder goes to the name
  // lookup.
  for (;;) {
    size_t plus = name.find('+');
    if (plus == std::string::npos || plus == 0 || plus + 1 == name.size()) break;
    std::string modifier = name.substr(0, plus);
    if (modifier == "Ctrl")
      key->hostModifiers |= kHostModCtrl;
    else if (modifier == "Shift")
      key->hostModifiers |= kHostModShift;
    else if (modifier == "Alt")
      key->hostModifiers |= kHostModAlt;
    else
      break;
    name = name.substr(plus + 1);
  }
  if (!host_displayKeyFromName(name, key->hostModifiers, &key->keycode, &key->scancode, &key->displayModifiers))
    return fail(error, "unknown key \"" + name + "\"");
  return true;
}

// A remote key becomes one RemoteKey press; a PC key becomes a KeyDown, followed by a Text event
// when the key with its modifiers types characters.
void keyDown(const ScriptKey& key, bool repeat) {
  if (key.remote) {
    HostEvent event{HostEvent::RemoteKey};
    event.kind = KEY_PRESSED;
    event.code = key.code;
    shell_inject(event);
    return;
  }
  HostEvent down{HostEvent::KeyDown};
  down.keycode = key.keycode;
  down.scancode = key.scancode;
  down.modifiers = key.displayModifiers;
  // keyStep passes true for every press after the first, as a held key's auto-repeat.
  down.repeat = repeat;
  shell_inject(down);
  std::string text = host_keyText(key.keycode, key.hostModifiers);
  if (!text.empty()) {
    HostEvent typed{HostEvent::Text};
    typed.text = text;
    shell_inject(typed);
  }
}

void keyUp(const ScriptKey& key) {
  // One event carries both kinds of field; its type picks the remote key or the PC key, and the
  // other kind's fields keep ScriptKey's zeros.
  HostEvent event{key.remote ? HostEvent::RemoteKey : HostEvent::KeyUp};
  event.kind = KEY_RELEASED;
  event.code = key.code;
  event.keycode = key.keycode;
  event.scancode = key.scancode;
  event.modifiers = key.displayModifiers;
  shell_inject(event);
}

// press sends downs only, release one up, type one down and one up, and repeat N downs and one up;
// the key text is the rest of the line, so names with spaces such as "Keypad 5" work.
bool keyStep(const Step& step, std::string* error, bool execute) {
  std::string keyText = step.rest;
  long long count = 1;
  if (step.verb == "repeat") {
    if (step.args.size() < 2 || !parseInt(step.args[0], &count) || count < 1) return fail(error, "usage: repeat N KEY");
    // The count is the first word of rest, so "repeat 3 KEY_OK" leaves "KEY_OK".
    keyText = afterFirstWord(step.rest);
  }
  ScriptKey key;
  if (keyText.empty()) return fail(error, "which key?");
  if (!parseKey(keyText, &key, error)) return false;
  if (!execute) return true;
  if (step.verb == "press" || step.verb == "type" || step.verb == "repeat")
    for (long long i = 0; i < count; ++i) keyDown(key, i > 0);
  if (step.verb == "release" || step.verb == "type" || step.verb == "repeat") keyUp(key);
  return true;
}

bool textStep(const Step& step, std::string*, bool execute) {
  // The rest of the line goes in as typed text, spaces included; an empty rest is allowed.
  if (!execute) return true;
  HostEvent event{HostEvent::Text};
  event.text = step.rest;
  shell_inject(event);
  return true;
}

bool waitStep(const Step& step, std::string* error, bool execute) {
  long long ms = 0;
  if (step.args.size() != 1 || !parseInt(step.args[0], &ms) || ms < 0) return fail(error, "usage: wait MS");
  // Check mode only validates MS and does not sleep.
  if (execute) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return true;
}

// What the condition's owner tells about a failure, on lines of its own.
std::string reportOf(const Args& words) {
  std::string report = remote_conditionReport(words);
  return report.empty() ? report : "\n" + report;
}

bool waitUntilStep(const Step& step, std::string* error, bool execute) {
  Args words = step.args;
  long long timeout = 10000;
  // A trailing "timeout MS" is taken off before the condition is read: "wait-until osd-state 3
  // timeout 500" waits 500 ms for [osd-state, 3].
  if (words.size() >= 2 && words[words.size() - 2] == "timeout") {
    if (!parseInt(words.back(), &timeout) || timeout < 0) return fail(error, "bad timeout");
    words.resize(words.size() - 2);
  }
  if (!execute) return remote_checkCondition(words, error);
  // The condition is evaluated before the deadline test, so a timeout of 0 still evaluates it
  // once.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
  for (;;) {
    std::string why;
    if (remote_evaluate(words, &why)) return true;
    // A condition that sets why, such as one given bad arguments, has failed for good and ends the
    // wait at once; a plain false is polled again every 5 ms.
    if (!why.empty()) return fail(error, why);
    if (Clock::now() >= deadline) {
      // The screen as it stood goes with every report: what held the focus is often why.
      std::string report = reportOf(words);
      const std::string tree = widgetProbe_tree();
      // The widget tree is added only when the condition's report does not already contain it.
      if (report.find(tree) == std::string::npos) report += "\nscreen:\n" + tree;
      return fail(error, "timed out after " + std::to_string(timeout) + " ms" + report);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool expectStep(const Step& step, std::string* error, bool execute) {
  // Evaluated once, with no waiting; a bare false reads "does not hold".
  if (!execute) return remote_checkCondition(step.args, error);
  std::string why;
  if (remote_evaluate(step.args, &why)) return true;
  return fail(error, (why.empty() ? "does not hold" : why) + reportOf(step.args));
}

// The answer is queued with the observer for the next message box; the step does not wait for a
// box to appear.
bool answerStep(const Step& step, std::string* error, bool execute) {
  static const std::map<std::string, BoxAnswer> answers = {
      {"yes", BoxAnswer::Yes}, {"no", BoxAnswer::No}, {"ok", BoxAnswer::Ok}};
  auto it = step.args.size() == 1 ? answers.find(step.args[0]) : answers.end();
  if (it == answers.end()) return fail(error, "usage: answer yes|no|ok");
  if (execute) observer().queueAnswer(it->second);
  return true;
}

bool closeStep(const Step&, std::string*, bool execute) {
  // Injects only the Close event; script_run and script_check treat this verb as the end of the
  // script.
  if (execute) shell_inject(HostEvent{HostEvent::Close});
  return true;
}

bool screenshotStep(const Step& step, std::string* error, bool execute) {
  Display* display = display_current();
  if (step.rest.empty()) return fail(error, "usage: screenshot FILE.png");
  // A missing display is not an error while checking; it is reported only when executing.
  if (!execute) return true;
  // Every drawing runs under the toolkit lock and ends by composing what it drew onto the display;
  // holding the lock keeps the picture from catching a screen half drawn (the top of one frame over
  // the bottom of another).
  if (!display) return fail(error, "cannot save " + step.rest);
  std::vector<uint32_t> picture;
  {
    GuiLockGuard lock;
    picture = display->copy();
  }
  // Width and height are read after the lock is released, from the same display that gave the
  // picture.
  if (!png_writeRgb(step.rest, picture.data(), display->width(), display->height()))
    return fail(error, "cannot save " + step.rest);
  textFit_screenshot(step.rest);
  return true;
}

bool dumpStep(const Step& step, std::string* error, bool execute) {
  if (step.rest.empty()) return fail(error, "usage: dump FILE.json");
  if (!execute) return true;
  return remote_writeDump(step.rest) || fail(error, "cannot write " + step.rest);
}

bool clockStep(const Step& step, std::string* error, bool execute) {
  int year, month, day, hour, minute, second;
  // Accepts years 1970 to 2037 and days 1 to 31 in any month; clock_set then takes years since
  // 1900 and months counted from 0.
  if (std::sscanf(step.rest.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6 ||
      year < 1970 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return fail(error, "usage: clock YYYY-MM-DD HH:MM:SS");
  if (!execute) return true;
  // Without a listener a notifying set would wait for one; then the time is set quietly.
  clock_set(year - 1900, month - 1, day, hour, minute, second, clock_getListener() ? 1 : 3);
  return true;
}

bool testWindowStep(const Step& step, std::string* error, bool execute) {
  long long v[4];
  const char* usage = "usage: test-window NAME X Y W H RRGGBB";
  if (step.args.size() != 6) return fail(error, usage);
  // X, Y, W and H must each lie within -4096..4096.
  for (int i = 0; i < 4; ++i)
    if (!parseInt(step.args[size_t(i) + 1], &v[i]) || v[i] < -4096 || v[i] > 4096) return fail(error, usage);
  char* end = nullptr;
  unsigned long colour = std::strtoul(step.args[5].c_str(), &end, 16);
  // The colour must be six characters that strtoul reads to the end; alpha FF is added, so 00FF00
  // becomes 0xFF00FF00.
  if (step.args[5].size() != 6 || *end) return fail(error, usage);
  if (!execute) return true;
  return testWindow_open(step.args[0], int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]),
                         0xFF000000u | uint32_t(colour)) ||
         fail(error, "cannot open the test window");
}

bool testGuiStep(const Step& step, std::string* error, bool execute) {
  // KIND is checked with testGui_knows in both modes, so a bad kind already fails the check.
  if (step.args.size() != 1 || !testGui_knows(step.args[0]))
    return fail(error, std::string("usage: test-gui KIND (") + testGui_names() + ")");
  if (!execute) return true;
  return testGui_open(step.args[0]) || fail(error, "cannot open " + step.args[0]);
}

bool openScreenStep(const Step& step, std::string* error, bool execute) {
  // Only a non-empty name is checked; whether the class exists is known only when the screen is
  // opened.
  if (step.args.size() != 1 || step.args[0].empty())
    return fail(error, "usage: open-screen CLASS (a screen's class name, e.g. Installation)");
  if (!execute) return true;
  return appScreens_open(step.args[0]) ||
         fail(error, "cannot open " + step.args[0] + " (no such screen class in this build)");
}

bool openSearchStep(const Step& step, std::string* error, bool execute) {
  // The kind is not checked until the step runs; appScreens_openSearch decides.
  if (step.args.size() != 1) return fail(error, "usage: open-search satellite|cable|terrestrial|ip");
  if (!execute) return true;
  return appScreens_openSearch(step.args[0]) || fail(error, "cannot open a " + step.args[0] + " search");
}

bool widgetFormStep(const Step& step, std::string* error, bool execute) {
  long long v[2];
  const char* usage = "usage: widget-form X Y";
  if (step.args.size() != 2) return fail(error, usage);
  // X and Y must each lie within -4096..4096.
  for (int i = 0; i < 2; ++i)
    if (!parseInt(step.args[size_t(i)], &v[i]) || v[i] < -4096 || v[i] > 4096) return fail(error, usage);
  if (!execute) return true;
  return widgetForm_open(int32_t(v[0]), int32_t(v[1])) || fail(error, "cannot open the widget form");
}

bool viewingStep(const Step& step, std::string* error, bool execute) {
  // WHAT is checked with viewing_knows in both modes.
  if (step.args.size() != 1 || !viewing_knows(step.args[0]))
    return fail(error, std::string("usage: viewing WHAT (") + viewing_names() + ")");
  if (!execute) return true;
  return viewing_open(step.args[0]) || fail(error, "cannot open " + step.args[0]);
}

bool ciInsertStep(const Step& step, std::string* error, bool execute) {
  // The file name is the rest of the line; ciProbe_insert writes its own error.
  if (step.rest.empty()) return fail(error, "usage: ci-insert FILE");
  if (!execute) return true;
  return ciProbe_insert(step.rest, error);
}

bool ciRemoveStep(const Step& step, std::string* error, bool execute) {
  if (!step.args.empty()) return fail(error, "usage: ci-remove");
  if (execute) ciProbe_remove();
  return true;
}

// The header of a module's software download, as the module's download callback hands it over.
bool updateHeaderStep(const Step& step, std::string* error, bool execute) {
  if (!step.args.empty()) return fail(error, "usage: update-header");
  if (!execute) return true;
  // 64 bytes: the four given, the rest zero.
  uint8_t header[64] = {'M', 'O', 'D', 1};
  osdPostUpdateHeader(header);
  return true;
}

// usage is the help line; run checks the step and, when execute is true, also performs it.
struct Command {
  const char* usage;
  bool (*run)(const Step&, std::string*, bool execute);
};

// Built once on first use; because it is a map, script_help lists the verbs in alphabetical order.
const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {
      {"press", {"press KEY          key down (PC key name, Ctrl+/Shift+/Alt+ chords, or KEY_ remote key)", keyStep}},
      {"release", {"release KEY        key up", keyStep}},
      {"type", {"type KEY           key down and up", keyStep}},
      {"repeat", {"repeat N KEY       key held: N presses (auto-repeat), one release", keyStep}},
      {"text", {"text CHARACTERS    characters typed (the rest of the line)", textStep}},
      {"wait", {"wait MS            pause", waitStep}},
      {"wait-until", {"wait-until COND [timeout MS]   wait for a condition (10 s unless given)", waitUntilStep}},
      {"expect", {"expect COND        fail unless the condition holds now", expectStep}},
      {"answer", {"answer yes|no|ok   answer for the next message box", answerStep}},
      {"close", {"close              close the window (the receiver asks its question)", closeStep}},
      {"screenshot", {"screenshot FILE    save the screen as PNG", screenshotStep}},
      {"dump", {"dump FILE          write the state dump as JSON", dumpStep}},
      {"clock", {"clock YYYY-MM-DD HH:MM:SS   set the receiver clock", clockStep}},
      {"test-window",
       {"test-window NAME X Y W H RRGGBB   open a test window (two buttons, arrows move the focus, KEY_EXIT "
        "closes it)",
        testWindowStep}},
      {"test-gui",
       {"test-gui KIND       open a toolkit window: menu, list, combo, prompt-timeout, prompt-ok, time, digit-bar or "
        "table "
        "(KEY_EXIT closes the screens)",
        testGuiStep}},
      {"ci-insert",
       {"ci-insert FILE     insert a scripted common-interface module (its menu tree in FILE)", ciInsertStep}},
      {"ci-remove", {"ci-remove          take the scripted common-interface module out", ciRemoveStep}},
      {"update-header",
       {"update-header      a module's software-download header arrives (event kind 30)", updateHeaderStep}},
      {"viewing",
       {"viewing WHAT       open the channel bar (bar, bar1-bar4), volume, signal, list or links (linked services)",
        viewingStep}},
      {"open-screen",
       {"open-screen CLASS  open an application screen by its class name as the on-screen manager would "
        "(Installation, AntennaConfiguration, InstallationBackup, ...)",
        openScreenStep}},
      {"open-search",
       {"open-search KIND   open the channel search of a delivery kind (satellite, cable, terrestrial, ip), "
        "whatever kinds the variant has",
        openSearchStep}},
      {"widget-form",
       {"widget-form X Y     open a form of every basic widget (OK: next row, KEY_COLOUR_2: switch, KEY_EXIT "
        "closes it)",
        widgetFormStep}},
  };
  return table;
}

}  // namespace

// number counts every source line, skipped ones too, so errors name the line in the file. Spaces,
// tabs and CR are trimmed at both ends, and '#' starts a comment only as the first non-blank
// character.
std::vector<ScriptLine> script_parse(const std::string& source) {
  std::vector<ScriptLine> lines;
  std::istringstream in(source);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    size_t last = line.find_last_not_of(" \t\r");
    lines.push_back({number, line.substr(first, last - first + 1)});
  }
  return lines;
}

// Each line is printed and flushed before it runs, so the log shows the step that hung or failed;
// closed is set only after a close step has succeeded.
bool script_run(const std::vector<ScriptLine>& lines, bool* closed) {
  *closed = false;
  for (const ScriptLine& line : lines) {
    Step step = split(line.text);
    std::printf("[remote] %d: %s\n", line.number, line.text.c_str());
    std::fflush(stdout);
    auto it = commands().find(step.verb);
    std::string error;
    bool ok = it != commands().end() ? it->second.run(step, &error, true) : fail(&error, "unknown step");
    if (!ok) {
      std::printf("[remote] %d: FAILED: %s\n", line.number, error.c_str());
      std::fflush(stdout);
      return false;
    }
    if (step.verb == "close") *closed = true;
  }
  return true;
}

bool script_check(const std::vector<ScriptLine>& lines, std::string* error) {
  bool closed = false;
  for (const ScriptLine& line : lines) {
    Step step = split(line.text);
    // The receiver shuts down and drops its screen after a close: a later step would race with that.
    if (closed) {
      *error = "line " + std::to_string(line.number) + ": no step may follow close";
      return false;
    }
    // The close line itself passes; only a step after it fails.
    closed = step.verb == "close";
    auto it = commands().find(step.verb);
    std::string why;
    // Unknown verbs are quoted in the error; known ones run with execute false.
    if (it == commands().end() ? !fail(&why, "unknown step \"" + step.verb + "\"")
                               : !it->second.run(step, &why, false)) {
      *error = "line " + std::to_string(line.number) + ": " + why;
      return false;
    }
  }
  return true;
}

// Lists the step usages in verb order, then the conditions' help.
std::string script_help() {
  std::string text = "Steps:\n";
  for (const auto& [verb, command] : commands()) text += std::string("  ") + command.usage + "\n";
  text += "Conditions:\n" + remote_conditionHelp();
  return text;
}
