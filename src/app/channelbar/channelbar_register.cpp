/*
 * Registers the channel bar's operations with the on-screen manager and keeps the bar and the
 * volume display as instances made on first use. Each instance is found again by its serial
 * through the live-object lookup, so one that was destroyed is built again on the next call. The
 * manager's callbacks turn its Widget back into a ChannelBar. A configuration hook passes a
 * changed OSD time to a bar that is on screen.
 */
#include "app/channelbar/channelbar_register.h"

#include "app/channelbar/channel_bar.h"
#include "app/channelbar/volume_control.h"
#include "app/osd/osd_parts.h"
#include "gui/core/live_objects.h"
#include "store/config/config.h"

namespace {

// kNoSerial until the first build; a serial whose object is gone finds nothing in live_findAs, and
// a new instance is made.
uint32_t g_bar = kNoSerial, g_volume = kNoSerial;

// The volume display is built with the bar, both with the manager, so that neither appears later.
Widget* create() {
  volumeControlInstance();
  return channelBarInstance();
}
void show(Widget* bar, int refresh, int detail) { channelBarShow(object_as<ChannelBar>(bar), refresh, detail); }
void hide(Widget* bar) { channelBarHide(object_as<ChannelBar>(bar)); }
int isShown(Widget* bar) { return widgetIsShown(bar); }
int isPart(Widget* bar, Widget* window) { return channelBarOwns(object_as<ChannelBar>(bar), window); }

// A new OSD time-out is the shown bar's at once (each showing takes the configured one anyway).
void applyOsdTime(const Configuration* now, const Configuration* old) {
  // With no old configuration (the first apply) the time is always passed on; otherwise only when
  // it changed.
  if (old && old->osdTime == now->osdTime) return;
  // The configured value is multiplied by ten, so an osdTime of 5 becomes a timeout of 50.
  if (auto* bar = live_findAs<ChannelBar>(g_bar); bar && widgetIsShown(bar)) bar->timeout = int32_t(now->osdTime) * 10;
}

}  // namespace

ChannelBar* channelBarInstance() {
  if (auto* bar = live_findAs<ChannelBar>(g_bar)) return bar;
  ChannelBar* bar = channelBarNew();
  g_bar = bar ? bar->serial : kNoSerial;
  return bar;
}

VolumeControl* volumeControlInstance() {
  if (auto* v = live_findAs<VolumeControl>(g_volume)) return v;
  VolumeControl* v = volumeControlNew();
  g_volume = v ? v->serial : kNoSerial;
  return v;
}

void channelBarShowForPreview() {
  ChannelBar* bar = channelBarInstance();
  if (!bar) return;
  // keepOnZap is raised only for this one channelBarShow call and cleared straight after, so later
  // showings see 0.
  bar->keepOnZap = 1;
  channelBarShow(bar, 1, 0);
  bar->keepOnZap = 0;
}

void channelBar_register() {
  OsdChannelBarOps ops;
  ops.create = create;
  ops.show = show;
  ops.hide = hide;
  ops.isShown = isShown;
  ops.isPart = isPart;
  ops.reach = channelBarReach;
  osd_registerChannelBar(ops);
  configSetApplyHook(kApplyOsdTime, applyOsdTime);
}
