#include "app/system/config_startup.h"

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
}

void config_shutDown() {
  resShutdown();
  resSetMenuLanguageSource(nullptr);
}
