/*
 * Reports TV control state to the remote and checks it in conditions. The section reads the TV
 * control, the current channel and the DVB subtitle flag. For each input it also reads the path's
 * channel, transport, tuned file and a summary of the PAT and SDT collected there. Conditions
 * compare the current channel with the main path to tell a finished change, and check volume and
 * mute, the parental hold, the chosen subtitle track and the tuned file's path. Every condition
 * shares one report: the section prefixed by "tv: ".
 */
#include "tv_probe.h"

#include <string>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_control.h"
#include "conditions.h"
#include "dump.h"
#include "gui/core/gui_lock.h"
#include "runtime/text/utf8.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

// The transport stream id of the input's complete PAT and the number of its programs; -1 without.
std::string siOf(int input) {
  // Both tables are fetched here on each call and freed before returning.
  SiTable* pat = siGetPat(input);
  SiTable* sdt = siGetSdt(input);
  long long tsid = -1, programs = 0;
  // With no PAT sections the loop does not run, leaving tsid at -1 and programs at 0. With several
  // sections, the last one's id wins and programs are summed over all of them.
  for (int i = 0; i < siTable_count(pat); ++i) {
    const uint8_t* s = siTable_section(pat, i);
    // Bytes 3 and 4 of a PAT section hold the transport_stream_id, high byte first.
    tsid = s[3] << 8 | s[4];
    // section_length is the low 12 bits of bytes 1 and 2, and adding the 3 header bytes gives the
    // whole section: a section_length of 17 gives a length of 20.
    int length = ((s[1] & 0x0F) << 8 | s[2]) + 3;
    // Program entries are 4 bytes each, from offset 8 up to the 4-byte CRC, and program number 0
    // is not counted. With a length of 20, at = 8 and at = 12 both pass (16 <= 16), reading the
    // two entries before the CRC in bytes 16 to 19.
    for (int at = 8; at + 4 <= length - 4; at += 4) programs += (s[at] << 8 | s[at + 1]) != 0;
  }
  std::string out = "{\"patTransportStreamId\": " + num(tsid) + ", \"programs\": " + num(programs) +
                    ", \"sdtSections\": " + num(siTable_count(sdt)) + "}";
  siFreeTable(pat);
  siFreeTable(sdt);
  return out;
}

// The subtitle track of the channel the user chose, from 1; 0 when none is.
int chosenSubtitleTrack(const Channel& c) {
  // Returns the first track carrying the chosen flag, counted from 1, so index 2 gives 3.
  for (size_t i = 0; i < c.subtitles.size(); ++i)
    if (c.subtitles[i].kind & kTrackChosen) return int(i) + 1;
  return 0;
}

void section(std::string* out) {
  TvControl* tv = tvControl();
  // Without TV control the section is an empty object.
  if (!tv) {
    *out += "{}";
    return;
  }
  RecordRef<Channel> c = tvCurrentChannel();
  *out += "{\"mode\": " + num(tvMode()) + ", \"volume\": " + num(tv->volume) + ", \"mute\": " + num(tvMuted()) +
          ", \"favouriteFilter\": " + num(tvFavouriteFilter()) + ", \"changing\": " + num(tvChanging()) +
          ", \"channel\": ";
  // A missing current channel is written as null.
  if (c)
    *out += "{\"id\": " + num(c->serial) + ", \"number\": " + num(c->number) +
            ", \"name\": " + jsonString(wstr_toUtf8String(c->name.c_str())) + ", \"serviceId\": " + num(c->serviceId) +
            ", \"transport\": " + num(c->transportId) + ", \"videoPid\": " + num(c->videoPid) +
            ", \"subtitleTracks\": " + num(c->subtitles.size()) +
            ", \"subtitleTrack\": " + num(chosenSubtitleTrack(*c.get())) + ", \"subtitlePid\": " + num(c->subtitlePid) +
            "}";
  else
    *out += "null";
  *out += ", \"dvbSubtitles\": " + num(avDeviceControl().record().dvbSubtitlesRunning) +
          ", \"held\": " + num(tvParentalHeldChannel()) + ", \"mainInput\": " + num(tvMainInput()) + ", \"paths\": [";
  // One entry per input from 0 to kTvInputs - 1, each with its own SI summary.
  for (int i = 0; i < kTvInputs; ++i) {
    TvPath* p = tvPath(i);
    *out += std::string(i ? ", " : "") + "{\"input\": " + num(i) + ", \"channel\": " + num(p->channelId) +
            ", \"transport\": " + num(p->transportId) + ", \"file\": " + jsonString(tvTunedFile(i)) +
            ", \"si\": " + siOf(i) + "}";
  }
  *out += "]}";
}

bool tvOn(const Args& args, std::string* error) {
  long long number = 0;
  if (args.size() != 1 || !parseInt(args[0], &number)) return *error = "usage: tv-on NUMBER", false;
  RecordRef<Channel> c = tvCurrentChannel();
  TvPath* main = tvMainPath();
  // On air means the current channel has this number, the main path carries that channel's serial
  // and no change is in progress.
  return c && c->number == number && main && main->channelId == c->serial && !tvChanging();
}

// The PAT of the main input names the current channel's transport stream.
bool settled(const Args&, std::string*) {
  RecordRef<Channel> c = tvCurrentChannel();
  TvPath* main = tvMainPath();
  if (!c || !main || main->channelId != c->serial || tvChanging()) return false;
  SiTable* pat = siGetPat(tvMainInput());
  // Only the first PAT section is read; when it yields null, the condition fails.
  const uint8_t* s = siTable_section(pat, 0);
  // Compares against the channel's original transport stream id, not its transportId.
  bool same = s && (s[3] << 8 | s[4]) == c->originalTransportStreamId;
  siFreeTable(pat);
  return same;
}

// The main input receives a file whose path ends with the argument ('/' or '\\' between folders).
bool tunedFile(const Args& args, std::string* error) {
  if (args.size() != 1) return *error = "usage: tv-file PATH", false;
  std::string file = tvTunedFile(tvMainInput());
  // Only the tuned path has its backslashes turned into '/', so the argument must be written with
  // '/'.
  for (char& ch : file)
    if (ch == '\\') ch = '/';
  // A suffix test: a/b/c.ts matches both c.ts and b/c.ts, and an argument longer than the path
  // fails.
  return file.size() >= args[0].size() && file.compare(file.size() - args[0].size(), args[0].size(), args[0]) == 0;
}

bool sound(const Args& args, std::string* error) {
  long long volume = 0, mute = 0;
  if (args.size() != 2 || !parseInt(args[0], &volume) || !parseInt(args[1], &mute))
    return *error = "usage: tv-sound VOLUME MUTE", false;
  TvControl* tv = tvControl();
  // Both values must match exactly, and a missing TV control fails.
  return tv && tv->volume == volume && tvMuted() == mute;
}

// The parental check holds the channel on air back (1: its picture and sound are held) or not (0).
bool held(const Args& args, std::string* error) {
  long long want = 0;
  if (args.size() != 1 || !parseInt(args[0], &want)) return *error = "usage: tv-held 0|1", false;
  RecordRef<Channel> c = tvCurrentChannel();
  const uint32_t heldChannel = tvParentalHeldChannel();
  // Wanting 1 needs a current channel whose serial is the held one. Wanting 0 needs no held
  // channel at all, whatever channel is current.
  return want ? c && heldChannel == c->serial : heldChannel == 0;
}

// DVB subtitles run on the channel on air with its subtitle track TRACK (from 1) chosen, on that track's
// PID and pages; 0: none run.
bool subtitlesOn(const Args& args, std::string* error) {
  long long track = 0;
  if (args.size() != 1 || !parseInt(args[0], &track) || track < 0) return *error = "usage: subtitles-on TRACK", false;
  GuiLockGuard lock;  // the track is chosen on the event task under the toolkit lock
  const bool running = avDeviceControl().record().dvbSubtitlesRunning;
  // Track 0 asks only that no subtitles run.
  if (track == 0) return !running;
  RecordRef<Channel> c = tvCurrentChannel();
  if (!running || !c || chosenSubtitleTrack(*c.get()) != track) return false;
  // chosenSubtitleTrack returned track, so track - 1 is an index into subtitles.
  const Track& t = c->subtitles[size_t(track - 1)];
  // The channel's active subtitle PID, composition page and ancillary page must all equal those of
  // the chosen track.
  return c->subtitlePid == t.pid && c->subtitleComposition == t.composition && c->subtitleAncillary == t.ancillary;
}

std::string report() {
  std::string out = "tv: ";
  section(&out);
  return out;
}

}  // namespace

void tvProbe_register() {
  remote_addDumpSection("tv", section);
  remote_addCondition("tv-on", "tv-on NUMBER: the channel NUMBER of the active list is on air (its change done)", 1,
                      tvOn, report);
  remote_addCondition("tv-settled",
                      "tv-settled: the current channel is on air and the main input's PAT names its transport stream",
                      0, settled, report);
  remote_addCondition("tv-sound", "tv-sound VOLUME MUTE: TV control's volume (0-64) and mute flag (0 or 1)", 2, sound,
                      report);
  remote_addCondition("tv-held", "tv-held 0|1: the parental check holds the channel on air back (1) or nothing (0)", 1,
                      held, report);
  remote_addCondition("subtitles-on",
                      "subtitles-on TRACK: DVB subtitles run on the channel on air with its subtitle track TRACK (from "
                      "1) chosen, on its PID and pages; 0: none run",
                      1, subtitlesOn, report);
  remote_addCondition("tv-file", "tv-file PATH: the main input's tuner receives the stream file PATH", 1, tunedFile,
                      report);
}
