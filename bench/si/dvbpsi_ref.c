/* libdvbpsi's headers rely on the standard types and on each other: keep this order. */
/* clang-format off */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/cat.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/tot.h>
/* clang-format on */

#include "dvbpsi_ref.h"

/* Caps how many PMT handles one decode creates; programs beyond the cap get no decoder. */
#define MAX_HANDLES 16
/* One slot per 13-bit PID, so any PID taken from a packet header indexes it directly. */
static dvbpsi_t* g_handles[8192];
static dvbpsi_t* g_pmt[MAX_HANDLES];
static int g_pmtCount, g_tables;

/* Each table callback only counts its table and frees it, so the result is the number of tables
   decoded. */
static void on_pmt(void* d, dvbpsi_pmt_t* t) { (void)d, ++g_tables, dvbpsi_pmt_delete(t); }
static void on_cat(void* d, dvbpsi_cat_t* t) { (void)d, ++g_tables, dvbpsi_cat_delete(t); }
static void on_nit(void* d, dvbpsi_nit_t* t) { (void)d, ++g_tables, dvbpsi_nit_delete(t); }
static void on_sdt(void* d, dvbpsi_sdt_t* t) { (void)d, ++g_tables, dvbpsi_sdt_delete(t); }
static void on_eit(void* d, dvbpsi_eit_t* t) { (void)d, ++g_tables, dvbpsi_eit_delete(t); }
static void on_tot(void* d, dvbpsi_tot_t* t) { (void)d, ++g_tables, dvbpsi_tot_delete(t); }

static void on_pat(void* d, dvbpsi_pat_t* t) {
  (void)d;
  ++g_tables;
  for (dvbpsi_pat_program_t* p = t->p_first_program; p; p = p->p_next) {
    /* Program 0, PIDs that already have a handle, and every program after the cap is reached get
       no PMT decoder. */
    if (p->i_number == 0 || g_handles[p->i_pid] || g_pmtCount == MAX_HANDLES) continue;
    dvbpsi_t* h = dvbpsi_new(NULL, DVBPSI_MSG_NONE);
    /* The handle goes into the PID table, so its packets reach it, and into g_pmt, so the end of
       the decode can release it. */
    if (h && dvbpsi_pmt_attach(h, p->i_number, on_pmt, NULL)) g_handles[p->i_pid] = g_pmt[g_pmtCount++] = h;
  }
  dvbpsi_pat_delete(t);
}

/* Called by a demux handle for a table id it has not seen before; the NIT, SDT, EIT and TOT
   decoders are attached per id and extension, and other ids stay unattached. */
static void on_new_table(dvbpsi_t* h, uint8_t table, uint16_t extension, void* data) {
  (void)data;
  if (table == 0x40)
    dvbpsi_nit_attach(h, table, extension, on_nit, NULL);
  else if (table == 0x42)
    dvbpsi_sdt_attach(h, table, extension, on_sdt, NULL);
  else if (table >= 0x4E && table <= 0x5F)
    dvbpsi_eit_attach(h, table, extension, on_eit, NULL);
  else if (table == 0x70 || table == 0x73)
    dvbpsi_tot_attach(h, table, extension, on_tot, NULL);
}

int dvbpsi_ref_decode(const uint8_t* data, size_t size) {
  static const unsigned demuxed[] = {0x10, 0x11, 0x12, 0x14};
  /* State is reset on each call, so repeated runs start with no handles and a count of zero. */
  memset(g_handles, 0, sizeof g_handles);
  g_pmtCount = g_tables = 0;
  g_handles[0] = dvbpsi_new(NULL, DVBPSI_MSG_NONE);
  dvbpsi_pat_attach(g_handles[0], on_pat, NULL);
  g_handles[1] = dvbpsi_new(NULL, DVBPSI_MSG_NONE);
  dvbpsi_cat_attach(g_handles[1], on_cat, NULL);
  for (int i = 0; i < 4; ++i) {
    g_handles[demuxed[i]] = dvbpsi_new(NULL, DVBPSI_MSG_NONE);
    dvbpsi_AttachDemux(g_handles[demuxed[i]], on_new_table, NULL);
  }
  for (size_t at = 0; at + 188 <= size; at += 188) {
    const uint8_t* p = data + at;
    /* Skips packets that lack the 0x47 sync byte, have the transport error bit set or carry
       scrambling bits. */
    if (p[0] != 0x47 || (p[1] & 0x80) || (p[3] & 0xC0)) continue;
    /* The PID takes its high five bits from p[1] and its low eight from p[2]; for example, p[1] =
       0x00 and p[2] = 0x11 give PID 0x11. */
    dvbpsi_t* h = g_handles[((p[1] & 0x1F) << 8) | p[2]];
    if (h) dvbpsi_packet_push(h, (uint8_t*)p);
  }
  /* Every handle is detached before it is deleted: the fixed PIDs first, then the PMT handles the
     PAT created. */
  dvbpsi_pat_detach(g_handles[0]);
  dvbpsi_delete(g_handles[0]);
  dvbpsi_cat_detach(g_handles[1]);
  dvbpsi_delete(g_handles[1]);
  for (int i = 0; i < 4; ++i) {
    dvbpsi_DetachDemux(g_handles[demuxed[i]]);
    dvbpsi_delete(g_handles[demuxed[i]]);
  }
  for (int i = 0; i < g_pmtCount; ++i) {
    dvbpsi_pmt_detach(g_pmt[i]);
    dvbpsi_delete(g_pmt[i]);
  }
  return g_tables;
}
