#pragma once
// The manager's writes to the configuration record: a copy edited and stored (saved) in one step.
#include <functional>

class Configuration;

// 1 when the record was stored; 0 when there is none to copy or the save failed.
int osdEditConfiguration(const std::function<void(Configuration&)>& edit);
