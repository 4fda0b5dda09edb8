/*
 * Registers every installation class with the class registry and fills the installation menu's
 * opener table. Each action number gets a function that opens its screen and reports whether it
 * did. The search actions share one opener that turns the action into a delivery kind for the
 * current product variant, and the four transport-list actions share openTransponders. The openers
 * must be set before installationRun looks them up, because an action without one does nothing.
 */
#include "app/install/install_register.h"

#include "app/install/antenna_configuration.h"
#include "app/install/antenna_edit_dialog.h"
#include "app/install/antenna_power_terrestrial.h"
#include "app/install/channel_search.h"
#include "app/install/channel_search_result.h"
#include "app/install/connection.h"
#include "app/install/edit_satellite_dialog.h"
#include "app/install/edit_transponder_dialog.h"
#include "app/install/installation.h"
#include "app/install/installation_backup.h"
#include "app/install/installation_tutorial.h"
#include "app/install/lnb_provider.h"
#include "app/install/load_configuration_dialog.h"
#include "app/install/motor_dialogs.h"
#include "app/install/motor_positions.h"
#include "app/install/network_configuration_dialog.h"
#include "app/install/preload_channels.h"
#include "app/install/sat_manager.h"
#include "app/install/sat_manager_provider.h"
#include "app/install/satcr_edit_dialog.h"
#include "app/install/search_selection.h"
#include "app/install/streaming_configuration_dialog.h"
#include "app/install/time_zone.h"
#include "app/install/trans_manager.h"
#include "app/install/trans_manager_provider.h"
#include "app/install/wizard_settings.h"
#include "app/system/shell.h"
#include "store/config/config.h"

namespace {

// Maps each transport-list action to the transport manager for its delivery kind; any other action
// returns false.
bool openTransponders(int32_t action) {
  switch (action) {
    case kInstallTransSatellite:
      return transManagerOpen(kKindSatellite);
    case kInstallTransTerrestrial:
      return transManagerOpen(kKindTerrestrial);
    case kInstallTransIp:
      return transManagerOpen(kKindIp);
    case kInstallTransCable:
      return transManagerOpen(kKindCable);
    default:
      return false;
  }
}

}  // namespace

void install_register() {
  class_registerType<Installation>();
  class_registerType<SatManager>();
  class_registerType<SatManTable>();
  class_registerType<SatManTableProvider>();
  class_registerType<EditSatelliteDialog>();
  class_registerType<TransManager>();
  class_registerType<TransManTable>();
  class_registerType<TransManTableProvider>();
  class_registerType<EditTransponderDialog>();
  class_registerType<AntennaConfiguration>();
  class_registerType<LNBTableProvider>();
  class_registerType<AntennaEditDialog>();
  class_registerType<SatCREditDialog>();
  class_registerType<EditMotorDialog>();
  class_registerType<EditAngleDialog>();
  class_registerType<MotorPosition>();
  class_registerType<MotorPositionProvider>();
  class_registerType<MotorPositionDialog>();
  class_registerType<InstallationBackup>();
  class_registerType<LoadConfigurationDialog>();
  class_registerType<LoadConfigurationProvider>();
  class_registerType<Connection>();
  class_registerType<AntennaPowerTerrestrial>();
  class_registerType<NetworkConfigurationDialog>();
  class_registerType<StreamingConfigurationDialog>();
  class_registerType<ChannelSearch>();
  class_registerType<ChannelSearchResult>();
  class_registerType<CSSatelliteSelectionDialog>();
  class_registerType<SatSelectionProvider>();
  class_registerType<CSTransSelectionDialog>();
  class_registerType<TransSelectionProvider>();
  class_registerType<InstallationTutorial>();
  class_registerType<CodeDialog>();
  class_registerType<LanguageDialog>();
  class_registerType<TVFormatDialog>();
  class_registerType<TimeZoneDialog>();
  class_registerType<TimeZoneProvider>();
  class_registerType<GeographicalLocationDialog>();
  class_registerType<PreloadChannels>();
  // All five search actions share this opener. It receives the action it was called for, so the
  // plain search entry is resolved through the variant while the per-kind entries map directly.
  for (int32_t action :
       {kInstallSearch, kInstallSearchSatellite, kInstallSearchTerrestrial, kInstallSearchCable, kInstallSearchIp})
    installationSetOpener(action, [](int32_t a) {
      const int32_t kind = installationSearchKind(a, productVariant());
      // A kind of 0, such as plain search on a two-level variant, opens nothing and returns false.
      return kind != 0 && channelSearchOpen(kind);
    });
  // Where one action opens exactly one screen, the action argument is unused.
  installationSetOpener(kInstallSatellites, [](int32_t) { return satManagerOpen(); });
  installationSetOpener(kInstallAntenna, [](int32_t) { return antennaConfigurationOpen(); });
  installationSetOpener(kInstallBackup, [](int32_t) { return installationBackupOpen(); });
  installationSetOpener(kInstallConnection, [](int32_t) { return connectionOpen(); });
  installationSetOpener(kInstallAntennaPower, [](int32_t) { return antennaPowerOpen(); });
  installationSetOpener(kInstallNetwork, [](int32_t) { return networkConfigurationOpen(); });
  installationSetOpener(kInstallStreaming, [](int32_t) { return streamingConfigurationOpen(); });
  for (int32_t action : {kInstallTransSatellite, kInstallTransTerrestrial, kInstallTransIp, kInstallTransCable})
    installationSetOpener(action, openTransponders);
  // The resource image is built, and the program left, from the message loop on the main thread.
  installationSetOpener(kInstallBuildImage, [](int32_t) {
    // This only requests the build, and it returns false because no screen is opened here.
    shell_requestResourceImage();
    return false;
  });
  installationSetOpener(kInstallLeave, [](int32_t) {
    // Quitting is likewise only requested; false reports that no screen was opened.
    shell_requestQuit();
    return false;
  });
}
