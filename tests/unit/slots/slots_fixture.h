/*
 * Builds the fixture for slot and recording tests on top of the TV fixture. The constructor
 * installs devices whose signal can be switched off and decoders that also log freezes. It also
 * installs TV hooks and recorder callbacks, which reach the running test through the static
 * current() pointer and log each call to `calls`. recording() fills a locked catalogue that the
 * recorder's find callback reads, and watch() selects a channel and then empties both logs, so
 * later checks see only what follows. The destructor shuts the TV down, removes the recorder and
 * closes every DVR slot, so no session outlives a test.
 */
#pragma once
// TV control over its recording doubles, a small recording catalogue standing in for the recorder,
// the player and the on-screen manager (every call a line of `calls`), and the simulated DVR device.
#include <map>

#include "broadcast/tv/tv_slots.h"
#include "devices/decoder/av_control.h"
#include "unit/tv/tv_fixture.h"

class SignalDevices : public RecordingDevices {
 public:
  using RecordingDevices::RecordingDevices;
  std::atomic<bool> noSignal{false};
  // With noSignal set, each input reports a default-constructed signal instead of the real one.
  TvSignal signal(int input) override { return noSignal ? TvSignal{} : RecordingDevices::signal(input); }
};

// The decoders' double, also telling freezes.
class FreezeDecoders : public RecordingDecoders {
 public:
  explicit FreezeDecoders(CallLog& log) : RecordingDecoders(log), log_(log) {}
  int avFreeze(bool on, int track) override {
    log_.add("av freeze " + std::to_string(on) + " track " + std::to_string(track));
    return 0;
  }
  void avSetFreezeFlag(bool on) override { log_.add("av freeze flag " + std::to_string(on)); }

 private:
  CallLog& log_;
};

class SlotsTest : public TvTest {
 protected:
  SlotsTest() {
    av_reset();  // the DVR looks at the device's decoders
    // Set before any hook is installed, since every callback below reaches the test only through
    // this pointer.
    current() = this;
    tvSetDevices(&signalDevices);
    avSetControl(&freezeDecoders);
    TvHooks hooks = tvHooks();
    hooks.powerOn = [] { return current()->power.load() ? 1 : 0; };
    hooks.notice = [](int n, int argument) {
      current()->calls.add("notice " + std::to_string(n) + " " + std::to_string(argument));
    };
    tvSetHooks(hooks);
    TvRecorder r;
    r.find = [](uint32_t id, const char*) { return current()->find(id); };
    r.writeMetadata = [](const TvRecording& rec) {
      current()->calls.add("write " + std::to_string(rec.id) + " kind " + std::to_string(rec.kind));
    };
    r.deleteFiles = [](const TvRecording& rec) { current()->calls.add("delete " + std::to_string(rec.id)); };
    r.openFile = [](const char* path, int mode) -> int32_t {
      // Any path containing "missing" fails to open with -1; other paths get handles counting up
      // from 100, so the first two opens log handles 100 and 101.
      if (std::string(path).find("missing") != std::string::npos) return -1;
      int32_t handle = current()->nextHandle++;
      current()->calls.add("open " + std::to_string(handle) + " mode " + std::to_string(mode));
      return handle;
    };
    r.closeFile = [](int32_t handle) { current()->calls.add("close " + std::to_string(handle)); };
    r.playerActive = [] { return current()->playing.load() != 0; };
    r.playerStop = [] { current()->calls.add("player stop"); };
    r.playerTimeshift = [](const TvRecording& rec) {
      current()->calls.add("player timeshift " + std::to_string(rec.id));
    };
    r.playerPlay = [](const TvRecording& rec) {
      return current()->calls.add("player play " + std::to_string(rec.id)), 0;
    };
    r.playerSession = [] { return current()->playerSession.load(); };
    r.playedRecordingId = [] { return current()->playing.load(); };
    r.endTimeshift = [] { current()->calls.add("end timeshift"); };
    r.stopRecording = [](uint32_t id) { current()->calls.add("osd stop " + std::to_string(id)); };
    r.indication = [](bool on) { current()->calls.add(std::string("indication ") + (on ? "on" : "off")); };
    // Reports size, rate and free from the capacity array and always succeeds.
    r.capacity = [](const char*, int32_t* size, int32_t* rate, int32_t* free) {
      *size = current()->capacity[0], *rate = current()->capacity[1], *free = current()->capacity[2];
      return 0;
    };
    tvSetRecorder(r);
  }
  ~SlotsTest() override {
    tvShutdown();
    tvSetRecorder({});
    // Every DVR handle below kDvrSlots is closed, whether or not the test opened it.
    for (int32_t h = 0; h < kDvrSlots; ++h) dvr_close(h);
  }

  // A function-local static, so capture-less lambdas can reach the current test.
  static SlotsTest*& current() {
    static SlotsTest* test = nullptr;
    return test;
  }
  TvRecordingRef find(uint32_t id) {
    std::lock_guard guard(catalogueLock);
    auto it = catalogue.find(id);
    return it == catalogue.end() ? nullptr : it->second;
  }
  // A recording of the channel in the catalogue, on the internal disk unless a path is given.
  TvRecording& recording(uint32_t id, uint32_t channelId, int kind, std::string path = "") {
    // The catalogue holds the shared object, so the returned reference lasts until the id is
    // forgotten or recorded again.
    auto r = std::make_shared<TvRecording>();
    r->id = id;
    r->channelId = channelId;
    r->kind = kind;
    // Without a path, the media file is named by id on the internal disk, and the index path adds
    // .ind.
    r->mediaPath = path.empty() ? "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/" + std::to_string(id) + ".ts" : path;
    r->indexPath = r->mediaPath + ".ind";
    r->duration = r->plannedDuration = 3600;
    std::lock_guard guard(catalogueLock);
    catalogue[id] = r;
    return *r;
  }
  void forget(uint32_t id) {
    std::lock_guard guard(catalogueLock);
    catalogue.erase(id);
  }
  // Watches a channel on the main picture and empties the logs.
  void watch(uint32_t channelId) {
    ASSERT_TRUE(tvControl());
    ASSERT_TRUE(tvSelectChannel(channel(channelId).get(), kTvMain, 0, true));
    // Selection counts as complete once the log shows the panel line with the channel's number.
    ASSERT_TRUE(waitFor([&] { return !log.with("panel " + std::to_string(channel(channelId)->number)).empty(); }));
    log.take();
    calls.take();
  }
  static std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // The DVR session of a slot as the device holds it.
  static DvrSlot session(int slot) {
    DvrSlot s;
    EXPECT_TRUE(dvr_slot(tvSlotDevice(slot), &s));
    return s;
  }

  SignalDevices signalDevices{log};
  FreezeDecoders freezeDecoders{log};
  CallLog calls;
  std::mutex catalogueLock;
  std::map<uint32_t, TvRecordingRef> catalogue;
  std::atomic<int32_t> nextHandle{100};
  // Id of the recording the player plays, 0 for none; playerActive is true whenever it is
  // non-zero.
  std::atomic<uint32_t> playing{0};
  std::atomic<int32_t> playerSession{-1};
  std::atomic<bool> power{true};
  int32_t capacity[3] = {20480, 5120, 3273};
};
