#include "app/install/config_form.h"

int configFormStore(Configuration* copy) {
  if (!copy) return 0;
  Configuration* old = configCopy();
  const int stored = configStore(copy);
  if (stored) configApplyChanges(copy, old);
  object_delete(old);
  object_delete(copy);
  return stored;
}
