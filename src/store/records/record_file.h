#pragma once
// File helpers of the repositories: whole-file reads, setting a broken file aside, and exact member
// lookups in zip archives.
#include <cstdint>
#include <string>
#include <vector>

// The whole host file; false when it cannot be read (then `exists` tells whether it is there at all).
bool recordFileRead(const std::string& path, std::vector<uint8_t>& out, bool& exists);
// Copies the file, byte for byte, under the first free name of "<path><suffix>", "<path><suffix>1" ..
// "<path><suffix>9" (an earlier copy is never replaced; a copy already holding the same bytes serves
// again). The name of the copy (receiver path), or empty when none could be made. Says what happened in
// a diagnostic line.
std::string recordFileKeepAside(const std::string& path, const char* suffix, const char* why);
constexpr int kKeptCopies = 10;
// Removes temporary files that a save killed halfway left beside the file ("<path>.tmp...").
// Returns how many went.
int recordFileRemoveStale(const std::string& path);

// The inflated content of the member named exactly `member` with a non-zero size in the archive
// bytes (members of zero stored and unpacked size are skipped): 1 found, 0 no such member, -1 the
// member does not inflate with its size and CRC.
int archiveMember(const uint8_t* archive, int32_t size, const std::string& member, std::vector<uint8_t>& out);
// The archive file's bytes; when its first member is itself a zip archive, that inner archive. False
// (with a diagnostic) when the archive, or the inner one, is not whole (see zip_isWhole).
bool archiveLoad(const char* archivePath, bool descend, std::vector<uint8_t>& out);
