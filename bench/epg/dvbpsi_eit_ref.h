#pragma once
/* The reference side: libdvbpsi decodes the EIT tables of a transport stream held in memory (PID
 * 0x0012) and, for every event, the descriptors the receiver reads (short and extended event,
 * content, parental rating, component). Returns the number of events decoded. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
int dvbpsi_eit_ref_decode(const uint8_t* data, size_t size);
#ifdef __cplusplus
}
#endif
