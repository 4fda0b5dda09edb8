/*
 * Stores and applies a configuration copy, then deletes that copy whatever the result.
 */
#include "app/install/config_form.h"

int configFormStore(Configuration* copy) {
  const int stored = configStoreAndApply(copy);
  object_delete(copy);
  return stored;
}
