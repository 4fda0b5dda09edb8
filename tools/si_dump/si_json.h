#pragma once
// Decodes broadcast tables into JSON objects: the same schema as the libdvbpsi reference dump
// (tests/oracle/streams/si_ref_dump.c), so the two compare field by field. Every length is bounded
// by its descriptor, loop and section; a malformed part is left out, never read past.
#include <cstdint>
#include <string>
#include <vector>

using SectionList = std::vector<const uint8_t*>;  // the sections of one table, in section order

std::string json_pat(const SectionList& sections);
std::string json_pmt(const SectionList& sections, int pid);
std::string json_cat(const SectionList& sections);
std::string json_nit(const SectionList& sections);
std::string json_sdt(const SectionList& sections);
std::string json_eit(const SectionList& sections);
std::string json_time(const uint8_t* section, int length);  // TDT or TOT
