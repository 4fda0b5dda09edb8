/*
 * Computes the page order of the first-installation wizard as pure functions of a step and a
 * TutorialContext. The variant number selects, through fixed variant lists, which delivery kinds
 * the wizard covers. tutorialNext and tutorialPrevious walk forward and back through the time
 * pages, the setup of the first kind, each kind's search in turn, and the end. The search helpers
 * map between search pages and the kind numbers 1, 2, 4 and 8.
 */
#include "app/install/tutorial_steps.h"

#include <initializer_list>

namespace {

bool among(int variant, std::initializer_list<int> variants) {
  for (int v : variants)
    if (v == variant) return true;
  return false;
}

// These are the variants that include a satellite part and a terrestrial part; 9 and 15 are in
// both lists.
bool hasSatellite(int v) { return among(v, {1, 5, 9, 10, 12, 15, 16}); }
bool hasTerrestrial(int v) { return among(v, {2, 6, 9, 11, 13, 15, 17}); }

// The first delivery kind of the variant (satellite, terrestrial, cable, IP), 0 for none.
int firstKind(int v) {
  // Satellite takes precedence, so variant 9, which also has terrestrial, starts with kind 1.
  if (hasSatellite(v)) return 1;
  if (among(v, {2, 6, 11, 13, 17})) return 4;
  if (among(v, {3, 7, 14})) return 2;
  if (among(v, {4, 8})) return 8;
  return 0;
}

// With a satellite first kind, two inputs (the context default) lead to the connection page and
// one input straight to the antenna page. A variant with no kind ends the wizard here.
int32_t firstKindSetup(const TutorialContext& c) {
  switch (firstKind(c.variant)) {
    case 1:
      return c.satelliteInputs > 1 ? kStepConnection : kStepAntenna;
    case 4:
      return kStepAntennaPower;
    case 2:
      return kStepSearchCable;
    case 8:
      return kStepNetwork;
    default:
      return kStepEnd;
  }
}

// Satellite variants pass through the preload page before any setup.
int32_t receptionStart(const TutorialContext& c) { return hasSatellite(c.variant) ? kStepPreload : firstKindSetup(c); }

int32_t formatOrZone(const TutorialContext& c) {
  // Terrestrial variants with menu language index 3 get the TV format page; every other case gets
  // the time zone page.
  return hasTerrestrial(c.variant) && c.menuLanguage == 3 ? kStepTvFormat : kStepTimeZone;
}

// After the satellite search (or a preload that brought channels).
int32_t afterSatellite(int v) {
  // Sends each variant to the first page of its next kind after the satellite part. Variants whose
  // only kind is satellite end here.
  if (among(v, {9, 15})) return kStepAntennaPower;
  if (among(v, {10, 16})) return kStepSearchCable;
  if (v == 12) return kStepNetwork;
  return kStepEnd;
}

}  // namespace

// Variants 0, 4 and 8 have a separate time page. The others end their time settings on the format
// or zone page.
int32_t tutorialTimePage(const TutorialContext& c) { return among(c.variant, {0, 4, 8}) ? kStepTime : formatOrZone(c); }

// For example, variant 15 with two inputs and no channels walks Code, Language, TimeZone, Preload,
// Connection, Antenna, SearchSatellite, AntennaPower, SearchTerrestrial, Network, Streaming and
// SearchIp, and then ends. Variant 4 goes Time, Network, SearchIp.
int32_t tutorialNext(int32_t step, const TutorialContext& c) {
  const int v = c.variant;
  switch (step) {
    case kStepNone:
      return kStepCode;
    case kStepCode:
      return kStepLanguage;
    case kStepLanguage:
      return formatOrZone(c);
    case kStepTvFormat:
    case kStepTimeZone:
      return among(v, {0, 4, 8}) ? kStepTime : receptionStart(c);
    case kStepTime:
      return firstKindSetup(c);
    case kStepConnection:
      return kStepAntenna;
    case kStepAntenna:
      // The location page appears only when a positioner is present and the menu language index is
      // not 1.
      return c.menuLanguage != 1 && c.positioner ? kStepLocation : kStepSearchSatellite;
    case kStepLocation:
      return kStepSearchSatellite;
    case kStepAntennaPower:
      return kStepSearchTerrestrial;
    case kStepNetwork:
      return among(v, {4, 8}) ? kStepSearchIp : kStepStreaming;
    case kStepStreaming:
      return kStepSearchIp;
    case kStepPreload:
      // When channels are already stored, the preload skips the satellite setup and search and
      // moves on to the next kind.
      return c.hasChannels ? afterSatellite(v) : firstKindSetup(c);
    case kStepSearchSatellite:
      return afterSatellite(v);
    case kStepSearchTerrestrial:
      if (among(v, {11, 17})) return kStepSearchCable;
      if (among(v, {13, 15})) return kStepNetwork;
      return kStepEnd;
    case kStepSearchCable:
      return among(v, {14, 16, 17}) ? kStepNetwork : kStepEnd;
    default:
      return kStepEnd;
  }
}

// kStepCode, kStepNone and the unlisted steps give kStepEnd, since no page comes before them.
int32_t tutorialPrevious(int32_t step, const TutorialContext& c) {
  const int v = c.variant;
  switch (step) {
    case kStepLanguage:
      return kStepCode;
    case kStepTvFormat:
    case kStepTimeZone:
      return kStepLanguage;
    case kStepTime:
      return formatOrZone(c);
    case kStepConnection:
      return hasSatellite(v) ? kStepPreload : tutorialTimePage(c);
    case kStepPreload:
      return tutorialTimePage(c);
    case kStepAntenna:
      // Back from the antenna page reaches the connection page only with more than one input,
      // matching firstKindSetup.
      if (c.satelliteInputs > 1) return kStepConnection;
      return hasSatellite(v) ? kStepPreload : tutorialTimePage(c);
    case kStepLocation:
    case kStepSearchSatellite:
      return kStepAntenna;
    case kStepAntennaPower:
      return tutorialTimePage(c);
    case kStepNetwork:
      if (v == 12) return kStepPreload;
      if (among(v, {13, 15})) return kStepAntennaPower;
      if (among(v, {14, 16, 17})) return kStepSearchCable;
      return tutorialTimePage(c);
    case kStepStreaming:
      return kStepNetwork;
    case kStepSearchTerrestrial:
      return kStepAntennaPower;
    case kStepSearchCable:
      if (among(v, {10, 16})) return kStepPreload;
      if (among(v, {11, 17})) return kStepAntennaPower;
      return tutorialTimePage(c);
    case kStepSearchIp:
      return among(v, {4, 8}) ? kStepNetwork : kStepStreaming;
    default:
      return kStepEnd;
  }
}

// This maps a kind to its search page, and tutorialSearchKind maps back. An unknown kind gives
// kStepEnd, and a page that is not a search gives 0.
int32_t tutorialSearchStep(int32_t kind) {
  switch (kind) {
    case 1:
      return kStepSearchSatellite;
    case 4:
      return kStepSearchTerrestrial;
    case 2:
      return kStepSearchCable;
    case 8:
      return kStepSearchIp;
    default:
      return kStepEnd;
  }
}

int32_t tutorialSearchKind(int32_t step) {
  switch (step) {
    case kStepSearchSatellite:
      return 1;
    case kStepSearchTerrestrial:
      return 4;
    case kStepSearchCable:
      return 2;
    case kStepSearchIp:
      return 8;
    default:
      return 0;
  }
}

bool tutorialSearchAtOnce(int32_t from, int32_t to) {
  // Only the first kind's setup leads from the time pages or the preset channels straight to a search.
  const bool setupStart = from == kStepTvFormat || from == kStepTimeZone || from == kStepTime || from == kStepPreload;
  // For example, cable-only variant 3 goes from TimeZone straight to SearchCable in tutorialNext,
  // so this returns true there.
  return setupStart && tutorialSearchKind(to) != 0;
}
