#include "app/system/config_startup.h"

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/widget.h"
#include "gui/theme/resources.h"
#include "store/channels/channel_db.h"
#include "store/channels/database.h"
#include "store/config/config.h"

namespace {

int32_t menuLanguage() {
  RecordRef<Configuration> c = configGet();
  return c ? c->menuLanguage : 0;
}

int tunerConfiguration() {
  RecordRef<Configuration> c = configGet();
  return c ? c->tunerConfiguration : 0;
}

int renumberOption() {
  RecordRef<Configuration> c = configGet();
  return c ? static_cast<int>(c->renumber) : 0;
}

// A new menu language takes over the texts at once: every screen is drawn again in it.
void applyLanguage(const Configuration* now, const Configuration* old) {
  if (old && old->menuLanguage == now->menuLanguage) return;
  resReset();
  resSelectLanguage(nullptr);
  if (Desktop* desktop = desktopGet()) widgetRedraw(desktop);
}

// A new audio language chooses the channel's track in that language, when it has one.
void applyAudioLanguage(const Configuration* now, const Configuration* old) {
  if (old && old->audioLanguage == now->audioLanguage) return;
  RecordRef<Channel> channel = tvCurrentChannel();
  if (!channel) return;
  const int track = tvChooseAudioTrack(*channel.get(), audioLanguageCode(now), 0);
  if (track >= 0) tvSelectAudioTrack(track, 0);
}

AvVideoFormat videoFormat(const Configuration& c) { return {c.tvStandard, c.video21, c.video24, c.video25}; }

// The picture format of the TV settings goes to the decoder control when it changed.
void applyVideoFormat(const Configuration* now, const Configuration* old) {
  if (old && videoFormat(*old) == videoFormat(*now)) return;
  avControl()->avSetVideoFormat(videoFormat(*now));
}

}  // namespace

void config_startUp() {
  databaseRegisterOpen("Configuration", configReopen);
  configGet();
  ChannelDbHooks hooks = channelDbHooks();
  hooks.tunerConfiguration = tunerConfiguration;
  hooks.renumberOption = renumberOption;
  hooks.variant = productVariant;
  channelDbSetHooks(hooks);
  resSetMenuLanguageSource(menuLanguage);
  resInit();
  configSetApplyHook(kApplyLanguage, applyLanguage);
  configSetApplyHook(kApplyAudio, applyAudioLanguage);
  configSetApplyHook(kApplyVideo, applyVideoFormat);
  if (RecordRef<Configuration> c = configGet()) applyVideoFormat(c.get(), nullptr);
}

void config_shutDown() {
  configSetApplyHook(kApplyLanguage, nullptr);
  configSetApplyHook(kApplyAudio, nullptr);
  configSetApplyHook(kApplyVideo, nullptr);
  resShutdown();
  resSetMenuLanguageSource(nullptr);
}
