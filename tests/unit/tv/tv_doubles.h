#pragma once
// Recording doubles of the tuner/SI/front-panel devices and of the decoder control: every call is
// one line of a shared log, in the order TV control made it. Tuning can be held at a gate so that
// requests pile up behind a change in progress.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_devices.h"
#include "store/channels/records.h"

class CallLog {
 public:
  void add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard guard(lock_);
    return std::exchange(lines_, {});
  }
  // The lines that begin with the prefix.
  std::vector<std::string> with(const std::string& prefix) {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (auto& l : lines_)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

class RecordingDevices : public TvDevices {
 public:
  explicit RecordingDevices(CallLog& log) : log_(log) {}
  std::atomic<int> failTunes{0};  // the next n tunes fail

  int tune(int input, const TuneRequest& r) override {
    {
      std::unique_lock guard(gateLock_);
      if (closed_) held_ = true;
      gateOpen_.wait(guard, [this] { return !closed_; });
    }
    log_.add("tune " + std::to_string(input) + " " + std::to_string(r.words[0]) + " sel " +
             std::to_string(r.words[kSatSelector]));
    if (failTunes > 0) return --failTunes, -1;
    return 0;
  }
  int moveDish(int input, const TuneRequest&) override { return log_.add("dish " + std::to_string(input)), 0; }
  TvSignal signal(int) override { return {200, 90, 0}; }
  bool locked(int) override { return true; }
  int lockedFec(int) override { return -1; }
  void release(int input) override { log_.add("release " + std::to_string(input)); }
  void siStart(int input) override { log_.add("si " + std::to_string(input)); }
  std::atomic<int> monitorResult{0};  // what siMonitor answers
  std::atomic<bool> pmtIn{true};      // whether the service's PMT has been collected

  int siMonitor(int serviceId, int input) override {
    log_.add("monitor " + std::to_string(serviceId) + " " + std::to_string(input));
    return serviceId ? monitorResult.load() : 0;
  }
  bool pmtSeen(int, int) override { return pmtIn; }
  void frontPanelChannel(int number, const char*) override { log_.add("panel " + std::to_string(number)); }
  void frontPanelText(const char* text) override { log_.add(std::string("panel '") + text + "'"); }
  void frontPanelStop() override { log_.add("panel stop"); }
  void avCommand(int command) override { log_.add("command " + std::to_string(command)); }
  void powerDown() override { log_.add("power down"); }
  void setTunerConfiguration(int value) override { log_.add("tuner configuration " + std::to_string(value)); }
  void setAntennaSupply(int value) override { log_.add("antenna " + std::to_string(value)); }
  void pipPosition(int x, int y) override { log_.add("pip " + std::to_string(x) + "," + std::to_string(y)); }

  void closeGate() {
    std::lock_guard guard(gateLock_);
    closed_ = true;
  }
  void openGate() {
    std::lock_guard guard(gateLock_);
    closed_ = false;
    held_ = false;
    gateOpen_.notify_all();
  }
  // A tune is waiting at the closed gate.
  bool heldAtGate() {
    std::lock_guard guard(gateLock_);
    return held_;
  }

 private:
  CallLog& log_;
  std::mutex gateLock_;
  std::condition_variable gateOpen_;
  bool closed_ = false;
  bool held_ = false;
};

class RecordingDecoders : public DecoderControl {
 public:
  explicit RecordingDecoders(CallLog& log) : log_(log) {}
  int volume = -1;
  bool mute = false;

  int avOpenDecoders() override { return 0; }
  std::atomic<bool> videoStarts{true};  // whether a started video decoder reports running

  // Like the device-backed control, a stop ends the watch of the output and a start with video
  // begins one.
  int avStop(int output, bool, bool stopVideo) override {
    log_.add("av stop " + std::to_string(output) + (stopVideo ? " video" : ""));
    started_ = false;
    if (auto watch = avHooks().watch) watch(output, false);
    return 0;
  }
  int avStartChannel(int output, int input, const Channel& c, int track) override {
    int audio = track >= 0 && track < static_cast<int>(c.audio.size()) ? c.audio[track].pid : 0;
    log_.add("av start " + std::to_string(output) + " input " + std::to_string(input) + " video " +
             std::to_string(c.videoPid) + " audio " + std::to_string(audio));
    started_ = true;
    if (!c.radio && c.videoPid)
      if (auto watch = avHooks().watch) watch(output, true);
    return 1;
  }
  int avRestartVideo(const Channel&) override { return 0; }
  int avRestartAudio(const Channel& c, int track) override {
    int audio = track >= 0 && track < static_cast<int>(c.audio.size()) ? c.audio[track].pid : 0;
    log_.add("av audio " + std::to_string(audio));
    return 1;
  }
  int avSetVolume(int v, bool m, bool) override {
    volume = v, mute = m;
    return v;
  }
  int avReapplyVolume() override { return volume; }
  int avFreeze(bool, int) override { return 0; }
  int avPipActivate(const AvStreams&, const AvStreams&) override { return log_.add("av pip"), 0; }
  int avPipDeactivate(int) override { return 0; }
  int avVideoWindow(int scale, int, int) override { return scale; }
  bool avVideoStarted(int) override { return started_ && videoStarts; }

 private:
  CallLog& log_;
  std::atomic<bool> started_{false};
};
