/*
 * Gives the scripted remote a view of the on-screen manager through a dump section "osd" and five
 * conditions that read it or nudge it. Each reader takes the toolkit lock and fetches the manager
 * with osdManagerPeek, answering "{}" or false when there is none. A condition fills the error
 * only for bad arguments. A plain false lets wait-until poll it again, while an error ends the
 * wait at once. The same section function writes the dump and, through report, the failure text of
 * every condition except stream-file.
 */
#include "osd_probe.h"

#include <filesystem>
#include <string>

#include "app/osd/osd_indicator.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "conditions.h"
#include "dump.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/windows/message_prompt.h"
#include "host/root.h"
#include "runtime/input/input.h"
#include "runtime/text/utf8.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

// Appends one JSON object. "root" is true only when the manager sits on the desktop and is shown.
// "pending" lists each notice code whose row has kNoticePending, so codes 2 and 5 give [2, 5]. The
// notice text is empty unless a notice code is shown and a prompt exists.
void section(std::string* out) {
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  if (!m) {
    *out += "{}";
    return;
  }
  const OsdSignalWatch& watch = osdSignalWatch();
  std::string pending;
  for (int code = 0; code < kNoticeCount; code++)
    if (m->notices.rows[code].flags & kNoticePending) pending += (pending.empty() ? "" : ", ") + num(code);
  MessagePrompt* prompt = osdNoticePrompt(m);
  const int32_t shown = noticeShownCode(m->notices);
  Desktop* desktop = desktopGet();
  *out += "{\"root\": " + std::string(desktopIsChild(desktop, m) && widgetIsShown(m) ? "true" : "false") +
          ", \"power\": " + num(power_isOn()) + ", \"state\": " + num(m->stateId) +
          ", \"nesting\": " + num(m->nesting) + ", \"startupFinished\": " + (osdStartupFinished() ? "true" : "false") +
          ", \"notice\": {\"shown\": " + num(shown) +
          ", \"text\": " + jsonString(shown >= 0 && prompt ? prompt->shownText() : std::string()) + ", \"pending\": [" +
          pending + "]}";
  // The indicator object is written only when the manager has one.
  if (OSDStateIndicator* ind = m->indicator) {
    const Rect r = widgetRect(ind);
    *out += ", \"indicator\": {\"code\": " + num(ind->code) + ", \"icon\": " + num(indicatorIcon(ind->code)) +
            ", \"shown\": " + num(widgetIsShown(ind)) + ", \"x\": " + num(r.x) + ", \"y\": " + num(r.y) + "}";
  }
  *out += ", \"watch\": {\"armed\": " + num(watch.pending == 1) + ", \"tuner\": " + num(watch.tuner) + "}}";
}

// Only a wrong argument count or a non-number is an error; no manager yet is a plain false.
bool stateIs(const Args& args, std::string* error) {
  long long id = 0;
  if (args.size() != 1 || !parseInt(args[0], &id)) return *error = "usage: osd-state N", false;
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  return m && m->stateId == id;
}

bool notice(const Args& args, std::string* error) {
  long long code = 0;
  // CODE is checked against 0..kNoticeCount-1 before it indexes the rows.
  if (args.size() != 2 || !parseInt(args[0], &code) || code < 0 || code >= kNoticeCount ||
      (args[1] != "shown" && args[1] != "pending" && args[1] != "hidden"))
    return *error = "usage: notice CODE shown|pending|hidden", false;
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  if (!m) return false;
  const uint32_t flags = m->notices.rows[code].flags;
  MessagePrompt* prompt = osdNoticePrompt(m);
  // The shown flag alone is not enough: the prompt must also exist and be on screen.
  const bool shown = (flags & kNoticeShown) && prompt && widgetIsShown(prompt);
  if (args[1] == "shown") return shown;
  if (args[1] == "pending") return (flags & kNoticePending) != 0;
  // Hidden is the opposite of shown, so a notice that is only pending also counts as hidden.
  return !shown;
}

// A step more than a test: puts a stream file of the receiver root out of the tuner's reach (renamed
// beside itself) or back. Holds when the file is where it was asked to be.
bool streamFile(const Args& args, std::string* error) {
  if (args.size() != 2 || args[0].find("..") != std::string::npos || (args[1] != "present" && args[1] != "absent"))
    return *error = "usage: stream-file PATH present|absent", false;
  namespace fs = std::filesystem;
  const fs::path file = fs::path(host_root()) / "streams" / args[0];
  fs::path away = file;
  away += ".away";
  // Rename errors are dropped; the final existence check decides the result.
  std::error_code ignored;
  // symlink_status makes a link whose target is gone count as present, so such a link is moved
  // too.
  if (args[1] == "absent" && fs::exists(fs::symlink_status(file))) fs::rename(file, away, ignored);
  if (args[1] == "present" && fs::exists(fs::symlink_status(away))) fs::rename(away, file, ignored);
  // For example, "absent" on a file that was never there holds at once.
  return fs::exists(fs::symlink_status(file)) == (args[1] == "present");
}

// A step more than a test: the indicator shows the code (for a look at it). Holds when it shows.
bool indicate(const Args& args, std::string* error) {
  long long code = 0;
  if (args.size() != 1 || !parseInt(args[0], &code)) return *error = "usage: osd-indicate CODE", false;
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  if (!m || !m->indicator) return false;
  // osdIndicate runs only when the code differs, so repeated polls by wait-until do not call it
  // again.
  if (m->indicator->code != code) osdIndicate(m, static_cast<int32_t>(code));
  return widgetIsShown(m->indicator) != 0;
}

// The work the keys gave the manager's jobs task (a recording's start or stop, standby's stop of the
// tuners) is done.
bool jobsDone(const Args&, std::string*) { return !osdJobPending(); }

std::string report() {
  std::string out = "osd: ";
  section(&out);
  return out;
}

}  // namespace

// The number after the help text is how many arguments the condition takes.
void osdProbe_register() {
  remote_addDumpSection("osd", section);
  remote_addCondition("osd-state", "osd-state N: the on-screen manager's state id is N", 1, stateIs, report);
  remote_addCondition("osd-jobs-done",
                      "osd-jobs-done: the work the keys started (a recording's start or stop, standby) is done", 0,
                      jobsDone, report);
  remote_addCondition("notice",
                      "notice CODE shown|pending|hidden: the notice CODE is on screen, waits, or is not shown", 2,
                      notice, report);
  remote_addCondition("stream-file",
                      "stream-file PATH present|absent: moves the stream file PATH (under the root's streams) away or "
                      "back; holds when it is so",
                      2, streamFile);
  remote_addCondition("osd-indicate", "osd-indicate CODE: the state indicator shows CODE (shown now when it did not)",
                      1, indicate, report);
}
