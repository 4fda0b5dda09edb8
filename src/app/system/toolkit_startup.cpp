/*
 * Builds the desktop, the theme for the configured skin (skin 0 when there is no configuration
 * record) and the event manager. A missing graphics archive is reported when the theme's first
 * frame piece is absent. Shut-down runs the steps in reverse, event manager first.
 */
#include "app/system/toolkit_startup.h"

#include "app/system/resource_report.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/theme.h"
#include "store/config/config.h"

void toolkit_startUp() {
  desktopGet();
  int32_t skin = 0;
  if (RecordRef<Configuration> config = configGet()) skin = config->colourTheme;
  ThemeManager* theme = themeStart(skin);
  // Without the image archive every frame piece of the default skin is missing.
  resources_reportArchive(kGraphicsArchive, theme && theme->frames[0].pieces[0],
                          "windows are drawn without frames, icons or digit images");
  eventManagerGet();
}

void toolkit_shutDown() {
  eventManagerShutdown();
  desktopShutdown();
  themeShutdown();
}
