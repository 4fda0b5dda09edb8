#pragma once
/* The reference side: libdvbpsi decodes PAT, the PMTs it announces, CAT, NIT, SDT, EIT and TDT/TOT of a
 * transport stream held in memory; the number of tables it decoded. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
int dvbpsi_ref_decode(const uint8_t* data, size_t size);
#ifdef __cplusplus
}
#endif
