/* si_ref_dump: decodes every PSI/SI table of a transport-stream file with libdvbpsi and prints them as
 * normalised JSON (tables in arrival order, each distinct table once), with libdvbpsi's CRC and
 * table-continuity messages ("errors"), the continuity-counter gaps of every PID ("continuity") and the
 * number of packets flagged damaged by the transport_error_indicator, which are skipped as a receiver
 * does. Bytes before the first packet (and between packets) are skipped up to the next sync byte that
 * a second one follows 188 bytes later ("junk_bytes"). With --loop, the file is then read once more
 * from the start, as a receiver looping it does, with the continuity counters carried on over the
 * wrap, so that schedules sent once a loop complete (for files made to loop: no section may span the
 * end). Exit status 0 when no errors were found, 1 when some
 * were, 2 on bad usage or an unreadable file. */
// libdvbpsi's headers rely on the standard types and on each other: keep this order.
// clang-format off
#include <iconv.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/cat.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/bat.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/tot.h>
#include <dvbpsi/dr_09.h>
#include <dvbpsi/dr_0a.h>
#include <dvbpsi/dr_40.h>
#include <dvbpsi/dr_41.h>
#include <dvbpsi/dr_43.h>
#include <dvbpsi/dr_44.h>
#include <dvbpsi/dr_48.h>
#include <dvbpsi/dr_4d.h>
#include <dvbpsi/dr_4e.h>
#include <dvbpsi/dr_58.h>
#include <dvbpsi/dr_5a.h>
#include <dvbpsi/dr_83.h>
// clang-format on

/* ------------------------------------------------------------------ growable text */
typedef struct {
  // s stays null until the first bput. n is the text length without the terminator, and cap is the
  // allocated size.
  char* s;
  size_t n, cap;
} Buf;

// vsnprintf is tried in the remaining room. If the text does not fit, cap grows to 2·cap + w + 256
// and the call is retried, with va_start run again because each attempt consumes the list. On the
// first call s is null and cap is 0, so the attempt only measures; for example, "{" gives w = 1
// and cap = 257. A terminator is always written, so s stays a C string, which ladd's strcmp relies
// on.
static void bput(Buf* b, const char* fmt, ...) {
  va_list ap;
  for (;;) {
    size_t room = b->cap - b->n;
    va_start(ap, fmt);
    int w = vsnprintf(b->s ? b->s + b->n : NULL, room, fmt, ap);
    va_end(ap);
    if (w >= 0 && (size_t)w < room) {
      b->n += (size_t)w;
      return;
    }
    b->cap = b->cap * 2 + (size_t)(w > 0 ? w : 0) + 256;
    b->s = realloc(b->s, b->cap);
    if (!b->s) abort();
  }
}

// Writes the bytes as a quoted string of two lowercase hex digits each; no bytes give "".
static void bhex(Buf* b, const uint8_t* p, size_t n) {
  bput(b, "\"");
  for (size_t i = 0; i < n; ++i) bput(b, "%02x", p[i]);
  bput(b, "\"");
}

static void bstr(Buf* b, const uint8_t* p, size_t n) { /* printable ASCII, others escaped */
  bput(b, "\"");
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    if (c == '"' || c == '\\')
      bput(b, "\\%c", c);
    else if (c >= 0x20 && c < 0x7F)
      bput(b, "%c", c);
    else
      bput(b, "\\u%04x", c);
  }
  bput(b, "\"");
}

/* A DVB text field (EN 300 468 Annex A) as a JSON string, decoded with iconv: no selector -> the
 * default table (ISO/IEC 6937), 0x01..0x0B -> ISO/IEC 8859-5..15, 0x10 0x00 n -> ISO/IEC 8859-n,
 * Two readings of the receiver are applied as it documents them: control bytes below 0x20 read as '2'
 * and 0x80 as the euro sign; other C1 bytes pass through. Any other selector (0x11 UCS-2, 0x15 UTF-8,
 * ...) is a coding the receiver reads through its default table: printed as null, so the compare checks
 * no text there. */
static void bdvbtext(Buf* b, const uint8_t* p, size_t n) {
  // With no selector byte, or with empty text (which prints ""), the text is read as ISO 6937.
  const char* coding = "ISO_6937";
  char part[16];
  size_t skip = 0;
  if (n > 0 && p[0] < 0x20) {
    if (p[0] >= 0x01 && p[0] <= 0x0B) {
      // One-byte selectors map directly: 0x01 gives 8859-5 and 0x0B gives 8859-15.
      snprintf(part, sizeof part, "ISO-8859-%d", p[0] + 4);
      coding = part, skip = 1;
    } else if (p[0] == 0x10 && n >= 3 && p[1] == 0 && p[2] >= 1 && p[2] <= 15 && p[2] != 12) {
      snprintf(part, sizeof part, "ISO-8859-%d", p[2]);
      coding = part, skip = 3;
    } else {
      bput(b, "null");
      return;
    }
  }
  bput(b, "\"");
  iconv_t cd = iconv_open("UTF-16BE", coding);
  // The program stops if iconv cannot convert from the selected coding.
  if (cd == (iconv_t)-1) abort();
  for (size_t i = skip; i < n;) {
    uint8_t c = p[i];
    if (c < 0x20 || (c >= 0x80 && c < 0xA0)) {
      bput(b, "\\u%04x", c < 0x20 ? '2' : c == 0x80 ? 0x20AC : c);
      ++i;
      continue;
    }
    size_t run = i;
    while (run < n && !(p[run] < 0x20 || (p[run] >= 0x80 && p[run] < 0xA0))) ++run;
    char out[1024];
    char* in = (char*)(p + i);
    size_t inLeft = run - i;
    // Output is converted in pieces of up to 1024 bytes. When iconv stops because its output is
    // full, what it produced is printed and the loop continues with the rest of the run.
    while (inLeft > 0) {
      char* o = out;
      size_t outLeft = sizeof out;
      size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
      for (char* u = out; u + 1 < o; u += 2) bput(b, "\\u%04x", ((uint8_t)u[0] << 8) | (uint8_t)u[1]);
      // A failure that produced no output means the byte at `in` cannot be converted at that
      // point, so U+FFFD is printed and that one byte is skipped.
      if (r == (size_t)-1 && outLeft == sizeof out) { /* a byte the table has no character for */
        bput(b, "\\ufffd");
        ++in, --inLeft;
      }
    }
    // Resets iconv's shift state so that nothing pending carries across a control byte into the
    // next run.
    iconv(cd, NULL, NULL, NULL, NULL);
    i = run;
  }
  iconv_close(cd);
  bput(b, "\"");
}

/* A list of distinct JSON objects per table kind. */
typedef struct {
  char** items;
  size_t n;
} List;

// Takes ownership of b->s: a string equal to one already kept is freed, and otherwise it is
// appended. Each distinct JSON text is therefore kept once, in order of first arrival.
static void ladd(List* l, Buf* b) {
  for (size_t i = 0; i < l->n; ++i)
    if (strcmp(l->items[i], b->s) == 0) {
      free(b->s);
      return;
    }
  l->items = realloc(l->items, (l->n + 1) * sizeof *l->items);
  l->items[l->n++] = b->s;
}

static List pats, pmts, cats, nits, sdts, bats, eits, tdts, tots, errors, warnings, gaps;

// Messages are cut to 511 bytes and stored as JSON strings; repeats of the same message collapse
// into one.
static void note(List* l, const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  Buf b = {0};
  bstr(&b, (const uint8_t*)line, strlen(line));
  ladd(l, &b);
}

static void on_message(dvbpsi_t* h, const dvbpsi_msg_level_t level, const char* msg) {
  (void)h;
  // Handles are created at warning level, so everything reported is either an error, which sets
  // exit status 1, or a warning.
  note(level == DVBPSI_MSG_ERROR ? &errors : &warnings, "%s", msg);
}

/* ------------------------------------------------------------------ values */
static unsigned bcd(uint32_t v) {
  unsigned out = 0, scale = 1;
  for (; v; v >>= 4, scale *= 10) out += (v & 15) * scale;
  return out;
}

static void utc(Buf* b, uint64_t t) { /* 40-bit MJD + BCD time */
  // The top 16 bits are the MJD and 40587 is the MJD of 1970-01-01. For example, MJD 40588 with
  // time 0x123045 gives 86400 + 45045 seconds, printed as 1970-01-02T12:30:45Z.
  unsigned mjd = (unsigned)(t >> 24);
  long long secs =
      ((long long)mjd - 40587) * 86400 + bcd((t >> 16) & 0xFF) * 3600 + bcd((t >> 8) & 0xFF) * 60 + bcd(t & 0xFF);
  time_t tt = (time_t)secs;
  struct tm tm;
  gmtime_r(&tt, &tm);
  bput(b, "\"%04d-%02d-%02dT%02d:%02d:%02dZ\"", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
       tm.tm_sec);
}

// A 24-bit BCD hhmmss value; for example, 0x013000 gives 5400 seconds.
static unsigned duration(uint32_t d) {
  return bcd((d >> 16) & 0xFF) * 3600 + bcd((d >> 8) & 0xFF) * 60 + bcd(d & 0xFF);
}

/* ------------------------------------------------------------------ descriptors */
static int with_texts; /* --texts: event names and texts decoded as well */

static void descriptor(Buf* b, dvbpsi_descriptor_t* d) {
  // Every descriptor gets its tag and raw bytes. Decoded fields are added only for the tags
  // handled below, and only when libdvbpsi returns a decoded form.
  bput(b, "{\"tag\": %u, \"hex\": ", d->i_tag);
  bhex(b, d->p_data, d->i_length);
  switch (d->i_tag) {
    case 0x09: {
      dvbpsi_ca_dr_t* x = dvbpsi_DecodeCADr(d);
      if (x) bput(b, ", \"ca_system\": %u, \"ca_pid\": %u", x->i_ca_system_id, x->i_ca_pid);
      break;
    }
    case 0x0A: {
      dvbpsi_iso639_dr_t* x = dvbpsi_DecodeISO639Dr(d);
      if (x && x->i_code_count > 0) {
        bput(b, ", \"language\": ");
        // Only the first language entry is printed.
        bstr(b, x->code[0].iso_639_code, 3);
        bput(b, ", \"audio_type\": %u", x->code[0].i_audio_type);
      }
      break;
    }
    case 0x40: {
      dvbpsi_network_name_dr_t* x = dvbpsi_DecodeNetworkNameDr(d);
      if (x) bput(b, ", \"name_hex\": "), bhex(b, x->i_name_byte, x->i_name_length);
      break;
    }
    case 0x41: {
      dvbpsi_service_list_dr_t* x = dvbpsi_DecodeServiceListDr(d);
      if (x) {
        bput(b, ", \"services\": [");
        for (int i = 0; i < x->i_service_count; ++i)
          bput(b, "%s[%u, %u]", i ? ", " : "", x->i_service[i].i_service_id, x->i_service[i].i_service_type);
        bput(b, "]");
      }
      break;
    }
    case 0x43: {
      dvbpsi_sat_deliv_sys_dr_t* x = dvbpsi_DecodeSatDelivSysDr(d);
      if (x)
        bput(b,
             ", \"frequency_khz\": %u, \"orbital_position\": %u, \"east\": %s, \"polarization_code\": %u, "
             "\"symbol_rate\": %u, \"fec_code\": %u",
             bcd(x->i_frequency) * 10, bcd(x->i_orbital_position), x->i_west_east_flag ? "true" : "false",
             x->i_polarization, bcd(x->i_symbol_rate) / 10, x->i_fec_inner);
      break;
    }
    case 0x44: {
      dvbpsi_cable_deliv_sys_dr_t* x = dvbpsi_DecodeCableDelivSysDr(d);
      if (x)
        bput(b, ", \"frequency_khz\": %u, \"modulation_code\": %u, \"symbol_rate\": %u, \"fec_code\": %u",
             bcd(x->i_frequency) / 10, x->i_modulation, bcd(x->i_symbol_rate) / 10, x->i_fec_inner);
      break;
    }
    case 0x5A: {
      dvbpsi_terr_deliv_sys_dr_t* x = dvbpsi_DecodeTerrDelivSysDr(d);
      if (x)
        bput(b, ", \"frequency_khz\": %u, \"bandwidth_code\": %u, \"constellation_code\": %u, \"hierarchy\": %u",
             x->i_centre_frequency / 100, x->i_bandwidth, x->i_constellation, x->i_hierarchy_information);
      break;
    }
    case 0x48: {
      /* A descriptor whose name lengths run past its end stays undecoded (libdvbpsi would copy
       * whatever follows). */
      int fits = d->i_length >= 2 && 2 + d->p_data[1] < d->i_length &&
                 3 + d->p_data[1] + d->p_data[2 + d->p_data[1]] <= d->i_length;
      dvbpsi_service_dr_t* x = fits ? dvbpsi_DecodeServiceDr(d) : NULL;
      if (x) {
        bput(b, ", \"service_type\": %u, \"provider_hex\": ", x->i_service_type);
        bhex(b, x->i_service_provider_name, x->i_service_provider_name_length);
        bput(b, ", \"name_hex\": ");
        bhex(b, x->i_service_name, x->i_service_name_length);
      }
      break;
    }
    case 0x4D: {
      dvbpsi_short_event_dr_t* x = dvbpsi_DecodeShortEventDr(d);
      if (x) {
        bput(b, ", \"language\": ");
        bstr(b, x->i_iso_639_code, 3);
        bput(b, ", \"name_hex\": ");
        bhex(b, x->i_event_name, (size_t)x->i_event_name_length);
        bput(b, ", \"text_hex\": ");
        bhex(b, x->i_text, (size_t)x->i_text_length);
        // Without --texts, only the raw name and text bytes are printed.
        if (!with_texts) break;
        bput(b, ", \"name\": ");
        bdvbtext(b, x->i_event_name, (size_t)x->i_event_name_length);
        bput(b, ", \"text\": ");
        bdvbtext(b, x->i_text, (size_t)x->i_text_length);
      }
      break;
    }
    case 0x4E: {
      // Extended events are decoded only with --texts; otherwise only their tag and hex are
      // printed.
      dvbpsi_extended_event_dr_t* x = with_texts ? dvbpsi_DecodeExtendedEventDr(d) : NULL;
      if (x) {
        bput(b, ", \"number\": %u, \"last\": %u, \"items\": [", x->i_descriptor_number, x->i_last_descriptor_number);
        for (int i = 0; i < x->i_entry_count; ++i) {
          bput(b, "%s[", i ? ", " : "");
          bdvbtext(b, x->i_item_description[i], x->i_item_description_length[i]);
          bput(b, ", ");
          bdvbtext(b, x->i_item[i], x->i_item_length[i]);
          bput(b, ", ");
          bhex(b, x->i_item_description[i], x->i_item_description_length[i]);
          bput(b, ", ");
          bhex(b, x->i_item[i], x->i_item_length[i]);
          bput(b, "]");
        }
        bput(b, "], \"text\": ");
        bdvbtext(b, x->i_text, (size_t)x->i_text_length);
        bput(b, ", \"text_hex\": ");
        bhex(b, x->i_text, (size_t)x->i_text_length);
      }
      break;
    }
    case 0x58: {
      dvbpsi_local_time_offset_dr_t* x = dvbpsi_DecodeLocalTimeOffsetDr(d);
      if (x && x->i_local_time_offsets_number > 0) {
        dvbpsi_local_time_offset_t* o = &x->p_local_time_offset[0];
        // Offsets are BCD hhmm; for example, 0x0130 gives 90 minutes. A set polarity makes both
        // offsets negative.
        unsigned minutes = bcd(o->i_local_time_offset >> 8) * 60 + bcd(o->i_local_time_offset & 0xFF);
        bput(b, ", \"country\": ");
        bstr(b, o->i_country_code, 3);
        unsigned next = bcd(o->i_next_time_offset >> 8) * 60 + bcd(o->i_next_time_offset & 0xFF);
        int sign = o->i_local_time_offset_polarity ? -1 : 1;
        bput(b, ", \"region\": %u, \"offset_minutes\": %d, \"next_offset_minutes\": %d, \"time_of_change\": ",
             o->i_country_region_id, sign * (int)minutes, sign * (int)next);
        utc(b, o->i_time_of_change);
      }
      break;
    }
    case 0x83: {
      dvbpsi_lcn_dr_t* x = dvbpsi_DecodeLCNDr(d);
      if (x) {
        bput(b, ", \"lcn\": [");
        for (int i = 0; i < x->i_number_of_entries; ++i)
          bput(b, "%s[%u, %u]", i ? ", " : "", x->p_entries[i].i_service_id, x->p_entries[i].i_logical_channel_number);
        bput(b, "]");
      }
      break;
    }
    default:
      break;
  }
  bput(b, "}");
}

// Prints the descriptor chain in order as a JSON array; an empty chain gives [].
static void descriptors(Buf* b, dvbpsi_descriptor_t* d) {
  bput(b, "[");
  for (int i = 0; d; d = d->p_next, ++i) {
    if (i) bput(b, ", ");
    descriptor(b, d);
  }
  bput(b, "]");
}

/* ------------------------------------------------------------------ PID routing */
#define MAX_HANDLES 8
enum Kind { PAT, CAT, PMT, DEMUX };
typedef struct {
  dvbpsi_t* h[MAX_HANDLES];
  enum Kind kind[MAX_HANDLES];
  int n;
} Route;
// Indexed by the 13-bit PID. Each packet is pushed to every handle on its PID, with at most
// MAX_HANDLES per PID.
static Route routes[8192];
// Indexed by program number, so each program gets only one PMT decoder however many PAT versions
// list it.
static int pmt_attached[65536];

// Returns null once a PID already has MAX_HANDLES handles; otherwise it creates a handle that
// reports through on_message at warning level and records its kind for release_all.
static dvbpsi_t* route(unsigned pid, enum Kind kind) {
  Route* r = &routes[pid];
  if (r->n == MAX_HANDLES) return NULL;
  dvbpsi_t* h = dvbpsi_new(&on_message, DVBPSI_MSG_WARN);
  if (!h) abort();
  r->kind[r->n] = kind;
  r->h[r->n++] = h;
  return h;
}

// Detaches whichever decoder kind is attached before deleting each handle, then frees every list
// and its strings. It runs once, after the output has been printed.
static void release_all(void) {
  for (unsigned pid = 0; pid < 8192; ++pid)
    for (int i = 0; i < routes[pid].n; ++i) {
      dvbpsi_t* h = routes[pid].h[i];
      if (dvbpsi_decoder_present(h)) {
        switch (routes[pid].kind[i]) {
          case PAT:
            dvbpsi_pat_detach(h);
            break;
          case CAT:
            dvbpsi_cat_detach(h);
            break;
          case PMT:
            dvbpsi_pmt_detach(h);
            break;
          case DEMUX:
            dvbpsi_DetachDemux(h);
            break;
        }
      }
      dvbpsi_delete(h);
    }
  List* lists[] = {&pats, &pmts, &cats, &nits, &sdts, &bats, &eits, &tdts, &tots, &errors, &warnings, &gaps};
  for (size_t l = 0; l < sizeof lists / sizeof *lists; ++l) {
    for (size_t i = 0; i < lists[l]->n; ++i) free(lists[l]->items[i]);
    free(lists[l]->items);
  }
}

/* ------------------------------------------------------------------ table callbacks */
static void on_pmt(void* data, dvbpsi_pmt_t* t) {
  // The PMT's PID arrives as an integer carried in the user-data pointer.
  unsigned pid = (unsigned)(uintptr_t)data;
  Buf b = {0};
  bput(&b, "{\"program\": %u, \"pid\": %u, \"version\": %u, \"pcr_pid\": %u, \"descriptors\": ", t->i_program_number,
       pid, t->i_version, t->i_pcr_pid);
  descriptors(&b, t->p_first_descriptor);
  bput(&b, ", \"streams\": [");
  int i = 0;
  for (dvbpsi_pmt_es_t* es = t->p_first_es; es; es = es->p_next, ++i) {
    bput(&b, "%s{\"type\": %u, \"pid\": %u, \"descriptors\": ", i ? ", " : "", es->i_type, es->i_pid);
    descriptors(&b, es->p_first_descriptor);
    bput(&b, "}");
  }
  bput(&b, "]}");
  ladd(&pmts, &b);
  // Each table callback owns the decoded table and deletes it once its JSON has been built.
  dvbpsi_pmt_delete(t);
}

static void on_pat(void* data, dvbpsi_pat_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b, "{\"transport_stream_id\": %u, \"version\": %u, \"programs\": [", t->i_ts_id, t->i_version);
  int i = 0;
  for (dvbpsi_pat_program_t* p = t->p_first_program; p; p = p->p_next, ++i) {
    bput(&b, "%s{\"number\": %u, \"pid\": %u}", i ? ", " : "", p->i_number, p->i_pid);
    // Program 0 is skipped because it names the network PID rather than a PMT. The new handle is
    // appended to its PID's route and receives that PID's later packets.
    if (p->i_number != 0 && !pmt_attached[p->i_number]) {
      pmt_attached[p->i_number] = 1;
      dvbpsi_t* h = route(p->i_pid, PMT);
      if (h) dvbpsi_pmt_attach(h, p->i_number, on_pmt, (void*)(uintptr_t)p->i_pid);
    }
  }
  bput(&b, "]}");
  ladd(&pats, &b);
  dvbpsi_pat_delete(t);
}

static void on_cat(void* data, dvbpsi_cat_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b, "{\"version\": %u, \"descriptors\": ", t->i_version);
  descriptors(&b, t->p_first_descriptor);
  bput(&b, "}");
  ladd(&cats, &b);
  dvbpsi_cat_delete(t);
}

static void on_nit(void* data, dvbpsi_nit_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b, "{\"table_id\": %u, \"network_id\": %u, \"version\": %u, \"descriptors\": ", t->i_table_id, t->i_network_id,
       t->i_version);
  descriptors(&b, t->p_first_descriptor);
  bput(&b, ", \"transports\": [");
  int i = 0;
  for (dvbpsi_nit_ts_t* ts = t->p_first_ts; ts; ts = ts->p_next, ++i) {
    bput(&b, "%s{\"transport_stream_id\": %u, \"original_network_id\": %u, \"descriptors\": ", i ? ", " : "",
         ts->i_ts_id, ts->i_orig_network_id);
    descriptors(&b, ts->p_first_descriptor);
    bput(&b, "}");
  }
  bput(&b, "]}");
  ladd(&nits, &b);
  dvbpsi_nit_delete(t);
}

static void on_sdt(void* data, dvbpsi_sdt_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b,
       "{\"table_id\": %u, \"transport_stream_id\": %u, \"original_network_id\": %u, \"version\": %u, \"services\": [",
       t->i_table_id, t->i_extension, t->i_network_id, t->i_version);
  int i = 0;
  for (dvbpsi_sdt_service_t* s = t->p_first_service; s; s = s->p_next, ++i) {
    bput(&b,
         "%s{\"service_id\": %u, \"eit_schedule\": %s, \"eit_pf\": %s, \"running\": %u, \"free_ca_mode\": %s, "
         "\"descriptors\": ",
         i ? ", " : "", s->i_service_id, s->b_eit_schedule ? "true" : "false", s->b_eit_present ? "true" : "false",
         s->i_running_status, s->b_free_ca ? "true" : "false");
    descriptors(&b, s->p_first_descriptor);
    bput(&b, "}");
  }
  bput(&b, "]}");
  ladd(&sdts, &b);
  dvbpsi_sdt_delete(t);
}

static void on_bat(void* data, dvbpsi_bat_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b, "{\"bouquet_id\": %u, \"version\": %u, \"descriptors\": ", t->i_extension, t->i_version);
  descriptors(&b, t->p_first_descriptor);
  bput(&b, ", \"transports\": [");
  int i = 0;
  for (dvbpsi_bat_ts_t* ts = t->p_first_ts; ts; ts = ts->p_next, ++i) {
    bput(&b, "%s{\"transport_stream_id\": %u, \"original_network_id\": %u, \"descriptors\": ", i ? ", " : "",
         ts->i_ts_id, ts->i_orig_network_id);
    descriptors(&b, ts->p_first_descriptor);
    bput(&b, "}");
  }
  bput(&b, "]}");
  ladd(&bats, &b);
  dvbpsi_bat_delete(t);
}

static void on_eit(void* data, dvbpsi_eit_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b,
       "{\"table_id\": %u, \"service_id\": %u, \"transport_stream_id\": %u, \"original_network_id\": %u, "
       "\"version\": %u, \"last_table_id\": %u, \"events\": [",
       t->i_table_id, t->i_extension, t->i_ts_id, t->i_network_id, t->i_version, t->i_last_table_id);
  int i = 0;
  for (dvbpsi_eit_event_t* e = t->p_first_event; e; e = e->p_next, ++i) {
    bput(&b, "%s{\"event_id\": %u, \"start\": ", i ? ", " : "", e->i_event_id);
    utc(&b, e->i_start_time);
    bput(&b, ", \"duration\": %u, \"running\": %u, \"free_ca_mode\": %s, \"descriptors\": ", duration(e->i_duration),
         e->i_running_status, e->b_free_ca ? "true" : "false");
    descriptors(&b, e->p_first_descriptor);
    bput(&b, "}");
  }
  bput(&b, "]}");
  ladd(&eits, &b);
  dvbpsi_eit_delete(t);
}

static void on_tot(void* data, dvbpsi_tot_t* t) {
  (void)data;
  Buf b = {0};
  bput(&b, "{\"utc\": ");
  utc(&b, t->i_utc_time);
  // Only table 0x73, the TOT, carries descriptors; a TDT holds just the time.
  if (t->i_table_id == 0x73) {
    bput(&b, ", \"descriptors\": ");
    descriptors(&b, t->p_first_descriptor);
  }
  bput(&b, "}");
  ladd(t->i_table_id == 0x73 ? &tots : &tdts, &b);
  dvbpsi_tot_delete(t);
}

// The demux calls this for each new table id and extension pair on the SI PIDs. 0x40/0x41 get a
// NIT decoder, 0x42/0x46 an SDT, 0x4A a BAT, 0x4E to 0x6F an EIT, and 0x70/0x73 a TDT/TOT decoder;
// other tables are ignored.
static void on_new_table(dvbpsi_t* h, uint8_t table, uint16_t extension, void* data) {
  (void)data;
  if (table == 0x40 || table == 0x41)
    dvbpsi_nit_attach(h, table, extension, on_nit, NULL);
  else if (table == 0x42 || table == 0x46)
    dvbpsi_sdt_attach(h, table, extension, on_sdt, NULL);
  else if (table == 0x4A)
    dvbpsi_bat_attach(h, table, extension, on_bat, NULL);
  else if (table >= 0x4E && table <= 0x6F)
    dvbpsi_eit_attach(h, table, extension, on_eit, NULL);
  else if (table == 0x70 || table == 0x73)
    dvbpsi_tot_attach(h, table, extension, on_tot, NULL);
}

/* ------------------------------------------------------------------ output */
static void print_list(const char* name, List* l, int last) {
  // Puts each item on its own line, prints an empty list as [], and leaves the comma off the last
  // list so the output is valid JSON.
  printf("  \"%s\": [", name);
  for (size_t i = 0; i < l->n; ++i) printf("%s\n    %s", i ? "," : "", l->items[i]);
  printf("%s]%s\n", l->n ? "\n  " : "", last ? "" : ",");
}

/* The offset of the next packet at or after `at`: a sync byte with another 188 bytes later (or the
 * file's last packet); where fewer than 188 bytes are left, that position. */
static size_t next_sync(const uint8_t* d, size_t n, size_t at) {
  // A 0x47 counts only if another 0x47 follows 188 bytes later, unless fewer than 376 bytes
  // remain. A returned offset with fewer than 188 bytes after it makes the caller stop.
  for (; at + 188 <= n; ++at)
    if (d[at] == 0x47 && (at + 376 > n || d[at + 188] == 0x47)) return at;
  return at;
}

int main(int argc, char** argv) {
  int loop = 0;
  // Options are read only before the file argument. An unknown option stops the scan with a dash
  // still in argv[1], which the check below rejects.
  for (; argc > 2 && argv[1][0] == '-'; --argc, ++argv) {
    if (strcmp(argv[1], "--loop") == 0)
      loop = 1;
    else if (strcmp(argv[1], "--texts") == 0)
      with_texts = 1;
    else
      break;
  }
  if (argc != 2 || argv[1][0] == '-') {
    fprintf(stderr, "usage: si_ref_dump [--loop] [--texts] FILE.ts\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "si_ref_dump: cannot open %s\n", path);
    return 2;
  }
  // Reads the whole file into memory, starting with a 1 MiB buffer.
  size_t n = 0, cap = 1 << 20;
  uint8_t* data = malloc(cap);
  for (size_t got; data && (got = fread(data + n, 1, cap - n, f)) > 0;) {
    n += got;
    // The buffer doubles only when full, so the next fread always has room; if realloc fails, data
    // becomes null, which ends the loop and is reported below.
    if (n == cap) data = realloc(data, cap *= 2);
  }
  fclose(f);
  if (!data) {
    fprintf(stderr, "si_ref_dump: out of memory\n");
    return 2;
  }
  // Decoders are attached to PAT on 0x00, CAT on 0x01, and demuxes on 0x10 (NIT), 0x11 (SDT/BAT),
  // 0x12 (EIT) and 0x14 (TDT/TOT).
  if (!dvbpsi_pat_attach(route(0x00, PAT), on_pat, NULL) || !dvbpsi_cat_attach(route(0x01, CAT), on_cat, NULL) ||
      !dvbpsi_AttachDemux(route(0x10, DEMUX), on_new_table, NULL) ||
      !dvbpsi_AttachDemux(route(0x11, DEMUX), on_new_table, NULL) ||
      !dvbpsi_AttachDemux(route(0x12, DEMUX), on_new_table, NULL) ||
      !dvbpsi_AttachDemux(route(0x14, DEMUX), on_new_table, NULL)) {
    fprintf(stderr, "si_ref_dump: cannot attach decoders\n");
    return 2;
  }
  // Holds the last continuity counter per PID, or -1 before that PID's first payload packet.
  static int last_cc[8192];
  for (int i = 0; i < 8192; ++i) last_cc[i] = -1;
  unsigned long packets = 0, damaged = 0, junk = 0;
  size_t at = 0, got = 0;
  for (int pass = 0; pass < 1 + loop; ++pass) {
    // After each packet the search resumes 188 bytes on, and next_sync resynchronises from there.
    for (at = 0;; at += 188) {
      size_t sync = next_sync(data, n, at);
      if (sync + 188 > n) break;
      // Skipped bytes count as junk only on the first pass.
      if (pass == 0) junk += sync - at;
      at = sync;
      // Packets are copied because the loop pass rewrites the counter byte.
      uint8_t p[188];
      memcpy(p, data + at, 188);
      unsigned pid = ((p[1] & 0x1F) << 8) | p[2];
      if (pass > 0) {
        /* The looping reader: counters carried on across the wrap, nothing counted again. */
        if ((p[1] & 0x80) || (p[3] & 0xC0) || !(p[3] & 0x10) || !routes[pid].n) continue;
        last_cc[pid] = (last_cc[pid] + 1) & 15;
        p[3] = (uint8_t)((p[3] & 0xF0) | last_cc[pid]);
        for (int i = 0; i < routes[pid].n; ++i) dvbpsi_packet_push(routes[pid].h[i], p);
        continue;
      }
      ++packets;
      if (p[1] & 0x80) { /* transport_error_indicator: the receiver dropped a damaged packet */
        ++damaged;
        continue;
      }
      unsigned afc = (p[3] >> 4) & 3, cc = p[3] & 15;
      // The discontinuity indicator needs an adaptation field of non-zero length with the top bit
      // of its flags byte set.
      int discontinuity = (afc & 2) && p[4] > 0 && (p[5] & 0x80);
      // Only packets carrying a payload advance the counter, and null packets on 0x1FFF are not
      // checked at all.
      if ((afc & 1) && pid != 0x1FFF) {
        // A gap is reported unless this is the PID's first packet, a discontinuity is flagged, the
        // counter is the next one modulo 16, or it repeats the last one. For example, 0 after 15
        // and 5 after 5 pass, but 7 after 5 is reported.
        if (last_cc[pid] >= 0 && !discontinuity && cc != ((unsigned)last_cc[pid] + 1) % 16 && (int)cc != last_cc[pid])
          note(&gaps, "packet %lu: continuity counter %u after %d on PID %u", packets - 1, cc, last_cc[pid], pid);
        last_cc[pid] = (int)cc;
      }
      // Counters are still checked for scrambled packets, but the packets are never given to a
      // decoder.
      if (p[3] & 0xC0) continue; /* scrambled: no tables there */
      for (int i = 0; i < routes[pid].n; ++i) dvbpsi_packet_push(routes[pid].h[i], p);
    }
    // The bytes left after the last whole packet of the first pass; any non-zero amount is
    // reported as an error.
    if (pass == 0) got = n - at;
  }
  free(data);
  if (got != 0) note(&errors, "file ends in the middle of a packet (%zu bytes)", got);

  printf("{\n  \"file\": ");
  {
    Buf b = {0};
    // The path is escaped as a JSON string.
    bstr(&b, (const uint8_t*)path, strlen(path));
    printf("%s,\n", b.s);
    free(b.s);
  }
  printf("  \"packets\": %lu,\n  \"junk_bytes\": %lu,\n  \"damaged_packets\": %lu,\n", packets, junk, damaged);
  print_list("errors", &errors, 0);
  print_list("continuity", &gaps, 0);
  print_list("warnings", &warnings, 0);
  print_list("pat", &pats, 0);
  print_list("pmt", &pmts, 0);
  print_list("cat", &cats, 0);
  print_list("nit", &nits, 0);
  print_list("sdt", &sdts, 0);
  print_list("bat", &bats, 0);
  print_list("eit", &eits, 0);
  print_list("tdt", &tdts, 0);
  print_list("tot", &tots, 1);
  printf("}\n");
  // Only libdvbpsi errors and a truncated file make the status 1; continuity gaps and warnings do
  // not.
  int status = errors.n ? 1 : 0;
  release_all();
  return status;
}
