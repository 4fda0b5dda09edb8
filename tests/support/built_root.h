#pragma once
// The receiver root this build prepared (fonts, resources, graphics, channel databases), for tests
// that read it. The test target defines ORB_BINARY_DIR.
#include <string>

inline std::string builtRoot() { return std::string(ORB_BINARY_DIR) + "/root"; }
