/*
 * Forwards serial and Ethernet update transfers to the installed UpdateLink. The link is copied
 * under the mutex at the start of each call, so the operation itself runs unlocked. With no link,
 * or a null operation, the call prints a note and returns kLinkUnsupported.
 */
#include "devices/update_link/update_link.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_lock;
const UpdateLink* g_link = nullptr;

// Copies the link's function pointers. With nothing installed it returns a link whose operations
// are both null.
UpdateLink current() {
  std::lock_guard guard(g_lock);
  return g_link ? *g_link : UpdateLink{};
}

// Clears the outputs first, so every path, including kLinkUnsupported, leaves them null and 0
// unless the link fills them.
void clearOut(uint8_t** block, int32_t* size) {
  if (block) *block = nullptr;
  if (size) *size = 0;
}

}  // namespace

void updateLink_set(const UpdateLink* link) {
  std::lock_guard guard(g_lock);
  g_link = link;
}

LinkStatus serial_transfer(const uint8_t* request, int32_t requestSize, LinkProgress progress, void* user,
                           uint8_t** block, int32_t* size) {
  clearOut(block, size);
  const UpdateLink link = current();
  if (!link.serialTransfer) {
    printf("\n\t[SERIAL] serial_transfer: this system has no serial line\n");
    return kLinkUnsupported;
  }
  return link.serialTransfer(request, requestSize, progress, user, block, size);
}

LinkStatus ethernet_download(LinkProgress progress, void* user, uint8_t** block, int32_t* size) {
  clearOut(block, size);
  const UpdateLink link = current();
  if (!link.ethernetDownload) {
    printf("\n\t[NETWORK] ethernet_download: this system has no network\n");
    return kLinkUnsupported;
  }
  return link.ethernetDownload(progress, user, block, size);
}
