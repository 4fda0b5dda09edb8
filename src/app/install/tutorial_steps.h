#pragma once
// The page order of the first-installation wizard: which page follows a step (OK) and which comes
// before it (BACK), by the product variant and what the settings already hold.
#include <cstdint>

enum TutorialStep : int32_t {
  kStepNone = 0,  // before the first page, and after the wizard ended
  kStepCode = 1,
  kStepLanguage = 2,
  kStepTvFormat = 3,
  kStepTimeZone = 4,
  kStepTime = 5,
  kStepConnection = 6,
  kStepAntenna = 7,
  kStepLocation = 8,
  kStepAntennaPower = 9,
  kStepNetwork = 10,
  kStepStreaming = 11,
  kStepPreload = 12,
  kStepSearchSatellite = 14,
  kStepSearchTerrestrial = 15,
  kStepSearchCable = 16,
  kStepSearchIp = 17,
  kStepEnding = 18,  // while the wizard ends
};
constexpr int32_t kStepEnd = -1;  // the wizard ends

struct TutorialContext {
  int variant = 5;
  int menuLanguage = 0;      // index of the menu language
  int satelliteInputs = 2;   // tuner inputs of the satellite type
  bool hasChannels = false;  // the channel database holds channels
  bool positioner = false;   // an LNB of a satellite input has a positioner
};

// The page after the step (kStepEnd: the wizard ends).
int32_t tutorialNext(int32_t step, const TutorialContext& c);
// The page before the step (kStepEnd: the wizard ends).
int32_t tutorialPrevious(int32_t step, const TutorialContext& c);
// The page that ends the time settings of the variant.
int32_t tutorialTimePage(const TutorialContext& c);
// The search page of a delivery kind (1, 2, 4, 8) and the kind of a search page (0 for others).
int32_t tutorialSearchStep(int32_t kind);
int32_t tutorialSearchKind(int32_t step);
// Whether moving on from `from` to the search page `to` skips every setup page of its kind (a cable
// network has none): the search then starts by itself as the page is shown.
bool tutorialSearchAtOnce(int32_t from, int32_t to);
