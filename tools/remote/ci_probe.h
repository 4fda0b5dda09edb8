#pragma once
#include <string>
// The common-interface module for scripts: the steps "ci-insert FILE" (a scripted module, see
// devices/ci/ci_module.h; FILE relative to the remote's working folder) and "ci-remove", the dump
// section "mmi" (link, dialogue, the current page with its texts, items, cursor and typed answer,
// and what the module received) and the conditions "mmi-shown ID|none" and "mmi-typed N".

// Registers the section and the condition with the remote.
void ciProbe_register();
// The steps; false with the reason in *error.
bool ciProbe_insert(const std::string& path, std::string* error);
void ciProbe_remove();
