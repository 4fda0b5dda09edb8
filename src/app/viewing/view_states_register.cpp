#include "app/viewing/view_states_register.h"

#include "app/channelbar/bar_keys.h"
#include "app/channelbar/link_dialog.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "app/system/services.h"
#include "app/viewing/dvr_state.h"
#include "app/viewing/mosaic_dialog.h"
#include "app/viewing/record_selectors.h"
#include "app/viewing/sleep_timer.h"
#include "app/viewing/sub_window.h"
#include "app/viewing/ttx_state.h"
#include "app/viewing/ttx_window.h"
#include "app/viewing/tv_state.h"
#include "app/viewing/view_linked.h"
#include "app/viewing/zoom_window.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_digit_bar.h"
#include "gui/core/keys.h"
#include "gui/windows/channel_entry_hook.h"

namespace {

// The channel bar hands on the keys it does not take: to the state the manager is in.
int barKey(const UiEvent* event) {
  OSDManager* m = osdManagerPeek();
  if (!m) return 0;
  if (osdJobKey(event)) return 1;  // behind a job a key started, as the manager's own keys
  // The manager's own key first: red with a linked service on air.
  if (event->p[0] == kKeyColour1 && event->p[1] == kKeyPressed && osdLinkedServiceKey(m)) return 1;
  return m->current ? m->current->handleKey(m, event) : 0;
}

// TV control's answers for the digit entry, with the chosen channel put on air through the manager's
// tune (the channel bar follows, a channel that cannot be shown is told).
class ManagerDigitChannels final : public DigitBarChannels {
 public:
  explicit ManagerDigitChannels(DigitBarChannels* lists) : lists_(lists) {}
  int32_t channelLimit() override { return lists_->channelLimit(); }
  std::vector<int32_t> numbersBeginningWith(const std::string& digits) override {
    return lists_->numbersBeginningWith(digits);
  }
  std::vector<Found> namesContaining(const std::u16string& text) override { return lists_->namesContaining(text); }
  void restoreCurrentNumber() override { lists_->restoreCurrentNumber(); }
  bool selectNumber(int32_t number) override {
    const int mode = tvMode();
    for (int p = 0, n = tvListSize(mode); p < n; ++p)
      if (RecordRef<Channel> c = tvListAt(mode, p); c && c->number == number) return tune(c.get()), true;
    return false;
  }
  void selectChannel(uint32_t id) override {
    const int mode = tvMode();
    for (int p = 0, n = tvListSize(mode); p < n; ++p)
      if (RecordRef<Channel> c = tvListAt(mode, p); c && c->serial == id) return tune(c.get());
  }

 private:
  static void tune(const Channel* c) {
    if (OSDManager* m = osdManagerPeek()) osdTune(m, c);
  }
  DigitBarChannels* lists_;
};

}  // namespace

bool osdCreateStates(OSDManager* m) {
  m->states[OSD_STATE_TV] = object_create<TVOSDState>();
  m->states[OSD_STATE_DVR] = object_create<DVROSDState>();
  m->states[OSD_STATE_TELETEXT] = object_create<TTXOSDState>();
  m->current = m->states[OSD_STATE_TV];
  // The digit entry asks TV control's lists and tunes through the manager.
  if (!digitBarChannels() || !dynamic_cast<ManagerDigitChannels*>(digitBarChannels())) {
    if (!digitBarChannels()) tvConnectDigitBar();
    static ManagerDigitChannels channels(digitBarChannels());
    digitBarSetChannels(&channels);
  }
  return m->states[OSD_STATE_TV] && m->states[OSD_STATE_DVR] && m->states[OSD_STATE_TELETEXT];
}

void viewStates_register() {
  class_registerType<Zoom>();
  class_registerType<TeletextWindow>();
  class_registerType<SubtitleWindow>();
  class_registerType<MosaicDialog>();
  class_registerType<SleepTimer>();
  class_registerType<RecordTypeSelector>();
  class_registerType<RecordTimeSelector>();
  channelBarSetKeyForward(barKey);
  linkListSetTune([](const LinkedService& link) { viewTuneLinked(osdManagerPeek(), link); });
  // The jobs the keys start end before the recordings are finished at shutdown.
  services_add("osd jobs", osdJobsStart, osdJobsStop);
}
