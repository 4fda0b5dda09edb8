#pragma once
// String ids of the software-update screens: X(name, id). Part of the list in string_ids.h.

#define ORB_UPDATE_STRING_IDS(X)       \
  X(STR_UPDATE_AVAILABLE, 525)         \
  X(STR_UPDATE_NOT_RECEIVED, 529)      \
  X(STR_UPDATE_METHOD, 2760)           \
  X(STR_UPDATE_BROADCAST, 2761)        \
  X(STR_UPDATE_USB, 2762)              \
  X(STR_UPDATE_SERIAL, 2763)           \
  X(STR_UPDATE_NETWORK, 2764)          \
  X(STR_UPDATE_SEND_DATABASE, 2765)    \
  X(STR_UPDATE_SEND_BACKUP, 2766)      \
  X(STR_UPDATE_SEND_ALL, 2767)         \
  X(STR_UPDATE_SEND_SOFTWARE, 2768)    \
  X(STR_UPDATE_WORKING, 2769)          \
  X(STR_UPDATE_NONE, 2770)             \
  X(STR_UPDATE_INSTALL_QUESTION, 2771) \
  X(STR_UPDATE_INSTALLED, 2772)        \
  X(STR_UPDATE_DAMAGED, 2773)          \
  X(STR_UPDATE_NOTHING, 2774)          \
  X(STR_UPDATE_SENT, 2775)             \
  X(STR_UPDATE_SEND_FAILED, 2776)      \
  X(STR_UPDATE_UNSUPPORTED, 2777)      \
  X(STR_UPDATE_NO_SOFTWARE_LOAD, 2778) \
  X(STR_UPDATE_START, 2779)            \
  X(STR_UPDATE_MODULE_OFFER, 2780)
