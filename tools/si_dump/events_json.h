#pragma once
// The programme events the EPG code assembles from the EIT sections of the SI manager's store, as
// JSON objects (the oracle compares them with libdvbpsi's decoding of the same file).
#include <string>
#include <vector>

std::vector<std::string> json_storedEvents(int input);
// Reads the character tables from loose files (ISO8859.dat, uppercase.dat) in the folder.
void json_useCharsetFolder(const std::string& folder);
