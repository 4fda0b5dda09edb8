#pragma once
// String ids of the installation menu, the antenna and satellite screens, channel search and the wizard: X(name, id). Part of the list in string_ids.h.

#define ORB_INSTALL_STRING_IDS(X)
