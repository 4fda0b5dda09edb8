#pragma once
// The serial line and the Ethernet port over which update packages come in. This system has neither:
// its own link answers every transfer with kLinkUnsupported. A test (or a platform that has them)
// installs a link of its own.
//
// Locking: the installed link is swapped under a lock and read once per call; a call runs without it,
// so a link may take its time. Install a link before starting transfers and keep it alive until they end.
#include <cstdint>

enum LinkStatus : int32_t {
  kLinkDone = 0,          // a block arrived
  kLinkWaiting = 1,       // no outcome yet: ask again (one step is up to 500 ms)
  kLinkError = -1,        // the transfer failed
  kLinkUnsupported = -2,  // the system has no such link
  kLinkCancelled = -3,    // the progress callback asked to stop
};
constexpr int32_t kLinkStepMs = 500;

// Told the share done (0-100); returning 0 cancels the transfer.
using LinkProgress = int (*)(void* user, int32_t percent);

struct UpdateLink {
  // Sends the request package and receives the answer: kLinkDone with *block (a block of
  // POOL_FTA_APPLICATION_UPDATE of *size bytes, the caller frees it) or another status.
  LinkStatus (*serialTransfer)(const uint8_t* request, int32_t requestSize, LinkProgress progress, void* user,
                               uint8_t** block, int32_t* size) = nullptr;
  // Downloads a package from the network: as above, without a request.
  LinkStatus (*ethernetDownload)(LinkProgress progress, void* user, uint8_t** block, int32_t* size) = nullptr;
};

// Installs a link (null: the system's own). Its operations left null answer kLinkUnsupported.
void updateLink_set(const UpdateLink* link);

LinkStatus serial_transfer(const uint8_t* request, int32_t requestSize, LinkProgress progress, void* user,
                           uint8_t** block, int32_t* size);
LinkStatus ethernet_download(LinkProgress progress, void* user, uint8_t** block, int32_t* size);
