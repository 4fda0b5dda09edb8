// The device-backed decoder control against the simulated decoders: what each operation leaves in the
// decoders' states and in the control's record, and that normal use never calls a decoder in the
// wrong state (the decoders print "API ERROR" then).
#include "broadcast/decoder_control/decoder_control.h"

#include <gtest/gtest.h>

#include "broadcast/subtitles/sub_service.h"
#include "broadcast/teletext/ttx_service.h"
#include "devices/decoder/av_control.h"
#include "unit/store/store_fixture.h"

namespace {

// Counts of hook calls made by the control, plus the values the power and TV-standard hooks
// return; the fixture constructor resets them for each test.
struct Counts {
  int shown = 0, cleared = 0, teletextStopped = 0, secondaryEnded = 0;
  bool power = true;
  int standard = 0;
};
Counts g_counts;

class AvTest : public StoreTest {
 protected:
  AvTest() {
    av_reset();
    g_counts = {};
    AvHooks hooks;
    // Counts the call and returns 0 through the comma operator.
    hooks.showBackground = [] { return ++g_counts.shown, 0; };
    hooks.clearBackground = [] { ++g_counts.cleared; };
    hooks.teletextStopped = [] { ++g_counts.teletextStopped; };
    hooks.secondaryEnded = [] { ++g_counts.secondaryEnded; };
    hooks.powerOn = [] { return g_counts.power; };
    hooks.tvStandard = [] { return g_counts.standard; };
    avSetHooks(hooks);
    tv = makeChannel(1, 1, 1, u"TV");
    tv->videoPid = 100;
    tv->pcrPid = 100;
    tv->teletextPid = 50;
    tv->teletextSubtitlePage = 150;
    tv->audio.push_back(Track{101, 0, {'d', 'e', 'u', 0}});
    tv->audio.push_back(Track{102, 1, {'e', 'n', 'g', 0}});  // AC-3
    radio = makeChannel(2, 1, 1, u"Radio", true);
    radio->audio.push_back(Track{201, 0, {'d', 'e', 'u', 0}});
    // Capture starts here and ends in the destructor, which fails the test if any decoder printed
    // API ERROR during it.
    testing::internal::CaptureStdout();
  }
  ~AvTest() override {
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("API ERROR"), std::string::npos) << out;
    // Hooks are cleared and the decoders reset, so the next test starts from a reset decoder
    // state.
    avSetHooks({});
    av_reset();
    object_delete(tv);
    object_delete(radio);
  }
  // Reads the simulated audio decoder state, passing its PID out only when asked.
  static int audioState(int* pid = nullptr) {
    int p = 0;
    int s = audio_status(&p);
    if (pid) *pid = p;
    return s;
  }
  static int videoState(int* pid = nullptr) {
    int p = 0;
    int s = video_status(&p);
    if (pid) *pid = p;
    return s;
  }

  DeviceDecoderControl av;
  Channel* tv = nullptr;
  Channel* radio = nullptr;
};

TEST_F(AvTest, OpeningGivesTheHandlesAndSources) {
  EXPECT_EQ(av.record().audio, kAvNoHandle);
  av.avOpenDecoders();
  AvRecord r = av.record();
  EXPECT_EQ(r.video[0], 0x12340100u);
  EXPECT_EQ(r.video[1], 0x12340201u);
  EXPECT_EQ(r.audio, 0x43210100u);
  EXPECT_EQ(r.videoSource[0], 0);
  EXPECT_EQ(r.videoSource[1], 1);
  EXPECT_EQ(r.audioSource, 0);
  av.avOpenDecoders();  // opens nothing twice
  EXPECT_EQ(av.record().video[1], 0x12340201u);
}

TEST_F(AvTest, LiveStartsOfTvAndRadioChannelsAndTheRadioBackground) {
  av.avOpenDecoders();
  // With these arguments the audio decoder plays PID 102, the second track of tv.
  ASSERT_EQ(av.avStartChannel(0, 1, *tv, 1), 1);
  int pid = 0;
  EXPECT_EQ(videoState(&pid), kDecoderStarted);
  EXPECT_EQ(pid, 100);
  EXPECT_EQ(audioState(&pid), kDecoderStarted);
  EXPECT_EQ(pid, 102);
  AvRecord r = av.record();
  EXPECT_EQ(r.videoSource[0], 1);  // the input's group
  EXPECT_EQ(r.audioSource, 1);
  EXPECT_EQ(r.teletextPid, 50);
  EXPECT_FALSE(r.nonVideo[0]);
  EXPECT_TRUE(av.avVideoStarted(0));

  // A radio channel stops video, marks output 0 as non-video and shows the background once; a
  // repeated radio start does not show it again.
  ASSERT_EQ(av.avStartChannel(0, 0, *radio, 0), 1);
  EXPECT_EQ(videoState(), kDecoderStopped);
  EXPECT_EQ(audioState(&pid), kDecoderStarted);
  EXPECT_EQ(pid, 201);
  EXPECT_TRUE(av.record().nonVideo[0]);
  EXPECT_EQ(g_counts.shown, 1);
  ASSERT_EQ(av.avStartChannel(0, 0, *radio, 0), 1);  // already shown
  EXPECT_EQ(g_counts.shown, 1);

  // Going back to TV clears the background that was shown for the radio.
  ASSERT_EQ(av.avStartChannel(0, 0, *tv, 0), 1);
  EXPECT_EQ(g_counts.cleared, 1);
  EXPECT_FALSE(av.record().backgroundShown);
  // While the on-screen manager keeps its picture, a TV channel leaves the background in place.
  av.avStartChannel(0, 0, *radio, 0);
  av.avSetBackgroundKept(true);
  av.avStartChannel(0, 0, *tv, 0);
  EXPECT_EQ(g_counts.cleared, 1);
  av.avClearBackground();  // standby takes it away all the same
  EXPECT_EQ(g_counts.cleared, 2);
  EXPECT_TRUE(av.record().backgroundKept);
}

TEST_F(AvTest, StopEndsTeletextSubtitlesAudioAndVideo) {
  av.avOpenDecoders();
  av.avStartChannel(0, 0, *tv, 0);
  // Teletext and freeze are both on before the stop, so one stop is seen to end all of them.
  ASSERT_EQ(av.avTeletextStart(*tv, 0), 1);
  ASSERT_EQ(av.avFreeze(true, 0), 0);
  av.avStop(0, true, true);
  AvRecord r = av.record();
  EXPECT_EQ(g_counts.teletextStopped, 1);
  EXPECT_FALSE(r.teletextRunning);
  EXPECT_FALSE(r.audioStarted || r.videoStarted[0] || r.freeze);
  EXPECT_EQ(r.teletextPid, 0);
  EXPECT_EQ(audioState(), kDecoderStopped);
  EXPECT_EQ(videoState(), kDecoderStopped);
  // Any decoder call here would reach a stopped decoder and print API ERROR, which the destructor
  // catches.
  av.avStop(0, true, true);  // stopping again calls no decoder
  av.avRestartVideo(*tv);
  EXPECT_EQ(videoState(), kDecoderStarted);
  // A second restart on a running decoder keeps it started without a wrong-state call.
  av.avRestartVideo(*tv);
  EXPECT_EQ(videoState(), kDecoderStarted);
}

TEST_F(AvTest, VolumeLevelsReachTheDeviceOnlyWhenOnAndNotQuiet) {
  av.avOpenDecoders();
  // This ends the constructor's capture early, so each case below can capture its own output.
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("API ERROR"), std::string::npos);
  struct Case {
    int volume;
    bool mute, quiet, power;
    const char* printed;
  } cases[] = {
      {20, false, false, true, "Volume: 0048\n"},
      {64, false, false, true, "Volume: 0064\n"},
      {20, true, false, true, "Volume: 0000\n"},
      {20, false, true, true, ""},
      {20, false, false, false, ""},
  };
  for (const Case& c : cases) {
    g_counts.power = c.power;
    testing::internal::CaptureStdout();
    // The call returns the requested level even when quiet or power-off keeps it from the device.
    // Level 20 prints as 0048, 64 as 0064, and muting prints 0000.
    EXPECT_EQ(av.avSetVolume(c.volume, c.mute, c.quiet), c.volume);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.volume << c.mute << c.quiet << c.power;
  }
  // A new capture is opened so the destructor has one to end.
  testing::internal::CaptureStdout();
  // A quiet request of 90 comes back as 64, and reapplying reports the same 64.
  EXPECT_EQ(av.avSetVolume(90, false, true), 64);
  EXPECT_EQ(av.avReapplyVolume(), 64);
}

TEST_F(AvTest, FreezePausesOnceAndResumes) {
  av.avOpenDecoders();
  av.avStartChannel(0, 0, *tv, 0);
  av.avFreeze(true, 0);
  EXPECT_EQ(videoState(), kDecoderPaused);
  EXPECT_EQ(audioState(), kDecoderPaused);
  // Resuming the video by hand shows whether a second freeze pauses again; it stays started
  // because the control's freeze flag is already set.
  video_resume();
  av.avFreeze(true, 0);  // already frozen: the decoders are not paused again
  EXPECT_EQ(videoState(), kDecoderStarted);
  // Paused again by hand so the unfreeze resumes a paused decoder rather than a started one.
  video_pause();
  av.avFreeze(false, 0);
  EXPECT_EQ(videoState(), kDecoderStarted);
  EXPECT_EQ(audioState(), kDecoderStarted);
  EXPECT_FALSE(av.record().freeze);
}

TEST_F(AvTest, TeletextPagesAndSubtitles) {
  av.avOpenDecoders();
  av.avStartChannel(0, 0, *tv, 0);
  // The steps run in order on the same control, so each row starts from the previous row's
  // teletext and subtitle state.
  struct Step {
    int page, result;
    bool teletext, subtitles;
  } steps[] = {
      {0, 1, true, false},    // teletext at page 100
      {150, 1, false, true},  // the subtitle page switches to subtitles
      {200, 1, true, false},  // another page
      {-2, 1, true, false},   // a relative request
      {-5, 0, false, false},  // anything else stops both
      {150, 1, false, true},  // from nothing straight to subtitles
  };
  for (const Step& s : steps) {
    EXPECT_EQ(av.avTeletextStart(*tv, s.page), s.result) << s.page;
    AvRecord r = av.record();
    EXPECT_EQ(r.teletextRunning, s.teletext) << s.page;
    EXPECT_EQ(r.teletextSubtitlesRunning, s.subtitles) << s.page;
  }
  // Subtitles were on after the last step, so the first toggle turns them off.
  EXPECT_EQ(av.avTeletextSubtitles(*tv), 0);  // toggled off
  EXPECT_EQ(av.avTeletextSubtitles(*tv), 1);
  av.avTeletextStop();
  // Pages and subtitles run in the teletext service on the tuner output 0 shows, while they are on.
  ASSERT_EQ(av.avTeletextStart(*tv, 0), 1);
  EXPECT_TRUE(teletextRunning());
  EXPECT_EQ(teletextRequested(), 100);
  EXPECT_EQ(av.avTeletextStart(*tv, 345), 1);
  EXPECT_EQ(teletextRequested(), 345);
  EXPECT_EQ(av.avTeletextStart(*tv, 150), 1);  // the subtitle page
  EXPECT_EQ(teletextRequested(), 150);
  // Stepping relative to a page needs a running page; from subtitles there is none, so both stop
  // and 0 comes back.
  EXPECT_EQ(av.avTeletextStart(*tv, -2), 0);  // nothing to step from in subtitles: both stop
  EXPECT_FALSE(teletextRunning());
  EXPECT_EQ(av.avTeletextSubtitles(*tv), 1);
  EXPECT_EQ(teletextRequested(), 150);
  EXPECT_EQ(av.avTeletextSubtitles(*tv), 0);
  EXPECT_FALSE(teletextRunning());
  // With 950 as the subtitle page, the toggle refuses and nothing runs.
  tv->teletextSubtitlePage = 950;  // not a page: refused
  EXPECT_EQ(av.avTeletextSubtitles(*tv), 0);
  EXPECT_FALSE(av.record().teletextSubtitlesRunning);
  tv->teletextSubtitlePage = 150;
  EXPECT_EQ(av.avTeletextStart(*tv, 200), 1);
  av.avStop(0, true, true);
  EXPECT_FALSE(teletextRunning());
  EXPECT_FALSE(av.record().teletextSubtitlesRunning);
  EXPECT_EQ(av.avTeletextStart(*radio, 100), 0);  // no teletext PID

  EXPECT_EQ(av.avSubtitlesToggle(*tv), 0);  // no subtitle PID
  tv->subtitlePid = 60;
  EXPECT_EQ(av.avSubtitlesToggle(*tv), 1);
  EXPECT_TRUE(av.record().dvbSubtitlesRunning);
  EXPECT_TRUE(subtitleRunning());
  EXPECT_EQ(av.avSubtitlesToggle(*tv), 0);
  EXPECT_FALSE(av.record().dvbSubtitlesRunning);
  EXPECT_FALSE(subtitleRunning());
  // Stopping output 0 stops them, and so does the stop of their own.
  for (bool byStop : {true, false}) {
    ASSERT_EQ(av.avSubtitlesToggle(*tv), 1);
    if (byStop)
      av.avStop(0, true, true);
    else
      av.avSubtitlesStop();
    EXPECT_FALSE(subtitleRunning()) << byStop;
    EXPECT_FALSE(av.record().dvbSubtitlesRunning) << byStop;
  }
}

TEST_F(AvTest, PlayingARecordingTakesTheDvrAndRestoringGoesBack) {
  av.avOpenDecoders();
  av.avStartChannel(0, 1, *tv, 0);
  // Playing a recording moves video and audio onto the DVR's fixed PIDs.
  ASSERT_EQ(av.avPlayRecording({0, 11, "/hdd/PVR/a.ts"}), 0);
  int pid = 0;
  EXPECT_EQ(videoState(&pid), kDecoderStarted);
  EXPECT_EQ(pid, kAvDvrVideoPid);
  EXPECT_EQ(audioState(&pid), kDecoderStarted);
  EXPECT_EQ(pid, kAvDvrAudioPid);
  // Teletext follows the sound onto the recording.
  EXPECT_EQ(av.avTeletextStart(*tv, 0), 1);
  EXPECT_TRUE(teletextRunning());
  av.avTeletextStop();
  // The saved sources keep the live value 1 from before the first playback; a second playback must
  // not overwrite them with the DVR source.
  av.avPlayRecording({0, 0, "/hdd/PVR/b.mp3"});  // a second playback keeps the live sources remembered
  AvRecord r = av.record();
  EXPECT_EQ(r.videoSource[0], kAvSourceDvr);
  EXPECT_EQ(r.audioSource, kAvSourceDvr);
  EXPECT_EQ(r.savedVideoSource[0], 1);
  EXPECT_EQ(r.savedAudioSource, 1);
  av.avResumePlayback({0, 2, ""});
  EXPECT_EQ(videoState(), kDecoderStarted);
  // Sources are restored only after the stop, and they come back to the live value 1.
  av.avStop(0, false, true);
  av.avRestoreSources();
  r = av.record();
  EXPECT_EQ(r.videoSource[0], 1);
  EXPECT_EQ(r.audioSource, 1);
  // An audio recording leaves the video alone.
  av.avStartChannel(0, 0, *radio, 0);
  av.avPlayRecording({1, 2, "/hdd/PVR/c.ts"});
  EXPECT_EQ(videoState(), kDecoderStopped);
  EXPECT_EQ(audioState(&pid), kDecoderStarted);
  EXPECT_EQ(pid, kAvDvrAudioPid);
}

TEST_F(AvTest, PictureInPictureExchangesSourcesAndTheVideoWindowScales) {
  av.avOpenDecoders();
  // Activation swaps the sources: main video and audio take 1, the secondary takes 0, and the
  // secondary-ended hook runs once.
  ASSERT_EQ(av.avPipActivate({102, 0, 100, 100, 0, 0}, {302, 2, 300, 300, 1, 0}), 0);
  AvRecord r = av.record();
  EXPECT_EQ(r.pipState, 1);
  EXPECT_EQ(r.videoSource[0], 1);
  EXPECT_EQ(r.videoSource[1], 0);
  EXPECT_EQ(r.audioSource, 1);
  EXPECT_EQ(g_counts.secondaryEnded, 1);
  av.avStartChannel(0, 0, *tv, 0);  // picture-in-picture on: the sources stay
  EXPECT_EQ(av.record().videoSource[0], 1);
  // Deactivating with 2 returns the main sources to 0 and the state to 0, while deactivating with
  // 3 leaves pipState at 3.
  av.avPipDeactivate(2);
  r = av.record();
  EXPECT_EQ(r.pipState, 0);
  EXPECT_EQ(r.videoSource[0], 0);
  EXPECT_EQ(r.audioSource, 0);
  av.avPipDeactivate(0);  // already off
  EXPECT_EQ(g_counts.secondaryEnded, 2);
  av.avPipDeactivate(3);
  EXPECT_EQ(av.record().pipState, 3);

  // With the standard hook reporting 2, a window request of 2 returns 2, -1 leaves it at 2, and 0
  // returns 0.
  g_counts.standard = 2;
  EXPECT_EQ(av.avVideoWindow(2, 40, 60), 2);
  EXPECT_EQ(av.avVideoWindow(-1, 0, 0), 2);
  EXPECT_EQ(av.avVideoWindow(0, 0, 0), 0);
}

}  // namespace
