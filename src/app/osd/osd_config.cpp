/*
 * Copies the configuration record, lets the caller edit the copy, stores it, then deletes the
 * copy.
 */
#include "app/osd/osd_config.h"

#include "store/config/config.h"
#include "store/config/configuration.h"

int osdEditConfiguration(const std::function<void(Configuration&)>& edit) {
  Configuration* copy = configCopy();
  if (!copy) return 0;
  edit(*copy);
  int stored = configStore(copy);
  object_delete(copy);
  return stored;
}
