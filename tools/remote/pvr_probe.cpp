/*
 * Drives recordings and playback from the scripted remote through conditions. The acting ones
 * (rec-start, rec-stop and the play steps) hold when the call they make reports success, and the
 * others only read. rec-start keeps the recording it made in g_last, which rec-stop, rec-seconds
 * and play-last then use, so those are false until a rec-start succeeds. A running recording is
 * found by scanning the TV slots for g_last's id, and the player's place comes from the DVR device
 * it plays on. The "pvr" dump section also serves as the failure report.
 */
#include "pvr_probe.h"

#include <string>

#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "conditions.h"
#include "devices/dvr/dvr.h"
#include "devices/dvr/dvr_recorder.h"
#include "devices/storage/storage.h"
#include "dump.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "runtime/text/utf8.h"
#include "runtime/time/clock.h"

namespace {

// Replaced by each successful rec-start; rec-stop, rec-seconds and play-last act on it and are
// false while it is empty.
RecordingRef g_last;  // the recording the script started last (script task only)

std::string num(long long v) { return std::to_string(v); }

// Requires exactly one integer argument; otherwise the usage goes to error and the result is
// false.
bool oneInt(const Args& args, long long* v, const char* usage, std::string* error) {
  if (args.size() != 1 || !parseInt(args[0], v)) return *error = usage, false;
  return true;
}

bool recStart(const Args& args, std::string* error) {
  long long number = 0;
  if (!oneInt(args, &number, "usage: rec-start NUMBER", error)) return false;
  // Channel list 0 is searched in order, and the first channel with that number is recorded; a
  // number found nowhere gives false with no error.
  for (int p = 0; p < tvListSize(0); ++p)
    if (RecordRef<Channel> c = tvListAt(0, p); c && c->number == number) {
      RecordingTimer timer;
      timer.channelId = c->serial;
      RecordingRef made;
      // An instant video timer with only the channel set, starting at the receiver clock; on any
      // result but 1, g_last keeps the recording it had.
      if (recordingStartAt(timer, kRecInstant, kMediaVideo, "", clock_now(), &made) != 1) return false;
      g_last = made;
      return true;
    }
  return false;
}

// Stops the last started recording; false when none was started or the stop did not return 1.
bool recStop(const Args&, std::string*) { return g_last && recordingStop(g_last, false, true) == 1; }

// The running recording has captured at least N seconds of broadcast.
bool recSeconds(const Args& args, std::string* error) {
  long long seconds = 0;
  if (!oneInt(args, &seconds, "usage: rec-seconds N", error) || !g_last) return false;
  // The capture length comes from the recorder device of the TV slot now holding g_last's id; when
  // no slot holds it the answer is false.
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (tvSlotRecordingId(slot) == g_last->id) return dvr_recorderSeconds(tvSlotDevice(slot)) >= seconds;
  return false;
}

bool playLast(const Args&, std::string*) { return g_last && playerPlay(g_last) == 1; }
bool playPause(const Args&, std::string*) { return playerPause() == 1; }
bool playResume(const Args&, std::string*) { return playerResume() == 1; }
bool playStop(const Args&, std::string*) { return playerStop() == 1; }
// Forward and rewind count any nonzero result as accepted, while the other player calls need
// exactly 1.
bool playForward(const Args&, std::string*) { return playerForward(0) != 0; }
bool playRewind(const Args&, std::string*) { return playerRewind(0) != 0; }
bool playStep(const Args& args, std::string* error) {
  long long direction = 0;
  return oneInt(args, &direction, "usage: play-step 0|1", error) && playerStep(static_cast<int>(direction)) == 1;
}
bool playJump(const Args& args, std::string* error) {
  long long seconds = 0;
  return oneInt(args, &seconds, "usage: play-jump SECONDS", error) && playerJump(static_cast<int32_t>(seconds)) == 1;
}
bool playerMode(const Args& args, std::string* error) {
  long long mode = 0;
  // The player's mode is compared numerically with MODE.
  return oneInt(args, &mode, "usage: player-mode MODE", error) && playerView().mode == mode;
}

// Where the player stands in the recording it plays, and its length so far; false when it plays none.
bool playerPosition(DvrPlayInfo* info) {
  // A negative device means the player has no recording open.
  int32_t device = playerView().device;
  return device >= 0 && dvr_getPlayInfo(device, info) == 0;
}

// The player stands at least N seconds into its recording.
bool playerAt(const Args& args, std::string* error) {
  long long seconds = 0;
  DvrPlayInfo info;
  // info is read only after playerPosition has filled it, because && stops at the first false.
  return oneInt(args, &seconds, "usage: player-at SECONDS", error) && playerPosition(&info) &&
         info.elapsedSeconds >= seconds;
}

// Catalogue titles are UTF-16; the dump writes UTF-8.
std::string utf8(const std::u16string& s) { return wstr_toUtf8String(s.c_str()); }

// Writes the "pvr" object: each catalogue entry with the size of its media file, the player's view
// (with elapsed and total added only when it plays on a device), and each TV slot that holds a
// recording; first puts commas between entries only.
void section(std::string* out) {
  *out += "{\"catalogue\": [";
  bool first = true;
  for (const RecordingRef& r : catalogueList()) {
    *out += std::string(first ? "" : ", ") + "{\"id\": " + num(r->id) + ", \"title\": " + jsonString(utf8(r->title)) +
            ", \"kind\": " + num(r->kind) + ", \"mediaKind\": " + num(r->mediaKind) + ", \"start\": " + num(r->start) +
            ", \"duration\": " + num(r->duration) + ", \"planned\": " + num(r->plannedDuration) +
            ", \"finished\": " + num(r->finished) + ", \"media\": " + jsonString(r->mediaPath) +
            ", \"bytes\": " + num(storage_fileSize(r->mediaPath.c_str())) + "}";
    first = false;
  }
  PlayerView v = playerView();
  *out += "], \"player\": {\"mode\": " + num(v.mode) + ", \"step\": " + num(v.step) + ", \"device\": " + num(v.device) +
          ", \"recording\": " + num(v.recordingId) + ", \"pausedByEnd\": " + num(v.pausedByEnd);
  if (DvrPlayInfo info; playerPosition(&info))
    *out += ", \"elapsed\": " + num(info.elapsedSeconds) + ", \"total\": " + num(info.totalSeconds);
  *out += "}, \"running\": [";
  first = true;
  for (int slot = 0; slot < kTvSlots; ++slot) {
    uint32_t id = tvSlotRecordingId(slot);
    // A zero id marks a slot with no recording.
    if (!id) continue;
    int32_t device = tvSlotDevice(slot);
    *out += std::string(first ? "" : ", ") + "{\"slot\": " + num(slot) + ", \"recording\": " + num(id) +
            ", \"kind\": " + num(tvSlotKind(slot)) + ", \"device\": " + num(device) +
            ", \"seconds\": " + num(dvr_recorderSeconds(device)) +
            ", \"packets\": " + num(dvr_recorderPackets(device)) + "}";
    first = false;
  }
  *out += "]}";
}

std::string report() {
  std::string out = "pvr: ";
  section(&out);
  return out;
}

}  // namespace

// Every condition here passes report, so its failure text carries the whole pvr section.
void pvrProbe_register() {
  remote_addDumpSection("pvr", section);
  remote_addCondition("rec-start",
                      "rec-start NUMBER: starts an instant recording of TV channel NUMBER; holds when it started", 1,
                      recStart, report);
  remote_addCondition("rec-stop", "rec-stop: stops that recording; holds when it stopped", 0, recStop, report);
  remote_addCondition("rec-seconds", "rec-seconds N: that recording has captured N seconds of broadcast", 1, recSeconds,
                      report);
  remote_addCondition("play-last", "play-last: plays that recording; holds when it plays", 0, playLast, report);
  remote_addCondition("play-pause", "play-pause: pauses the player", 0, playPause, report);
  remote_addCondition("play-resume", "play-resume: the player plays on", 0, playResume, report);
  remote_addCondition("play-step", "play-step 0|1: one start picture back or on", 1, playStep, report);
  remote_addCondition("play-jump", "play-jump SECONDS: jumps to seconds from the start", 1, playJump, report);
  remote_addCondition("play-forward", "play-forward: the player winds on at its next speed; holds when accepted", 0,
                      playForward, report);
  remote_addCondition("play-rewind", "play-rewind: the player winds back at its next speed; holds when accepted", 0,
                      playRewind, report);
  remote_addCondition("play-stop", "play-stop: stops the player", 0, playStop, report);
  remote_addCondition("player-at", "player-at SECONDS: the player stands at least SECONDS into its recording", 1,
                      playerAt, report);
  remote_addCondition("player-mode", "player-mode MODE: the player's mode (0 stopped, 2 playing, 5 paused ...)", 1,
                      playerMode, report);
}
