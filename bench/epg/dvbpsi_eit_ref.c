// libdvbpsi's headers rely on the standard types and on each other: keep this order.
// clang-format off
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/dr_4d.h>
#include <dvbpsi/dr_4e.h>
#include <dvbpsi/dr_50.h>
#include <dvbpsi/dr_54.h>
#include <dvbpsi/dr_55.h>
// clang-format on

#include "dvbpsi_eit_ref.h"

// This is shared by the callbacks and the decode call. Each decode resets it, so only one decode
// may run at a time.
static int g_events;

// The for-increment counts every event, whatever its descriptors. The five tags are decoded only
// for their cost, and the results are not kept.
static void on_eit(void* data, dvbpsi_eit_t* t) {
  (void)data;
  for (dvbpsi_eit_event_t* e = t->p_first_event; e; e = e->p_next, ++g_events)
    for (dvbpsi_descriptor_t* d = e->p_first_descriptor; d; d = d->p_next) switch (d->i_tag) {
        case 0x4D:
          dvbpsi_DecodeShortEventDr(d);
          break;
        case 0x4E:
          dvbpsi_DecodeExtendedEventDr(d);
          break;
        case 0x50:
          dvbpsi_DecodeComponentDr(d);
          break;
        case 0x54:
          dvbpsi_DecodeContentDr(d);
          break;
        case 0x55:
          dvbpsi_DecodeParentalRatingDr(d);
          break;
        default:
          break;
      }
  // The callback owns the table it receives and must free it.
  dvbpsi_eit_delete(t);
}

static void on_new_table(dvbpsi_t* h, uint8_t table, uint16_t extension, void* data) {
  (void)data;
  // Only table ids 0x4E..0x6F are attached, which are the DVB EIT range. Other tables on the PID
  // are ignored.
  if (table >= 0x4E && table <= 0x6F) dvbpsi_eit_attach(h, table, extension, on_eit, NULL);
}

static void quiet(dvbpsi_t* h, const dvbpsi_msg_level_t level, const char* msg) { (void)h, (void)level, (void)msg; }

int dvbpsi_eit_ref_decode(const uint8_t* data, size_t size) {
  g_events = 0;
  dvbpsi_t* h = dvbpsi_new(&quiet, DVBPSI_MSG_NONE);
  if (!h || !dvbpsi_AttachDemux(h, on_new_table, NULL)) abort();
  // The stream is walked in whole 188-byte packets, and any partial tail is dropped. The 13-bit
  // PID comes from the low five bits of byte 1 and all of byte 2, and only PID 0x12 is pushed.
  for (size_t at = 0; at + 188 <= size; at += 188)
    if ((((data[at + 1] & 0x1F) << 8) | data[at + 2]) == 0x12) dvbpsi_packet_push(h, (uint8_t*)data + at);
  dvbpsi_DetachDemux(h);
  dvbpsi_delete(h);
  return g_events;
}
