#pragma once
// The user database as a whole: closing every kind, restoring every kind from an archive (the
// default database or a backup), and the check for a missing default database.
//
// A restore first inflates every member it will use and reads it through its kind's readers (header
// version and every record, channels naming transports of the archive or, without its Transport
// member, the stored ones); a missing archive or one bad member changes nothing. Each restored file
// replaces the old one through a temporary file and a rename.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Opens a kind that is not part of the channel database (configuration, timers): registered by its
// owner, run by databaseRestoreAll after the kind's file was restored.
using DatabaseOpen = int (*)();
void databaseRegisterOpen(const char* name, DatabaseOpen open);

// Closes CalendarEntry, Configuration, Network, Timer, Channel, Favourites, Transport, LNB, Satellite;
// with deleteFiles their record files go too (also of kinds not open).
void databaseCloseAll(int deleteFiles);
// Configuration, Network, CalendarEntry, Favourites, LNB, Satellite, Transport, Channel, Timer in this
// order: the member "<name>.dat" over the record file, then the kind's open (Transport then forgets
// its network and transport stream ids). "Tunning" is not restored. 0 and nothing changed when the
// archive is missing or any member is damaged.
int databaseRestoreAll(const char* archivePath);
// The same restore from record files given as bytes (kind name -> the whole file, header included),
// an update package's entries, say: every file is read through its kind's readers first (a kind whose
// readers are not described is left out, as in an archive), then written as databaseRestoreAll
// writes its members. 1 done; -1 and nothing changed when any file is not sound or none is left to
// restore; 0 when a file could not be written.
int databaseRestoreFiles(const char* source, const std::map<std::string, std::vector<uint8_t>>& files);
// Tells the repositories the readers of every kind the store owns (repositoryDecode can then check
// their files); the other kinds' owners describe theirs.
void databaseDescribeKinds();
// Whether the archive loads and every database member in it inflates and reads soundly.
int databaseArchiveCheck(const char* archivePath);
// "data/default.zip".
const char* defaultDatabasePath();
// Whether Favourites, LNB, Satellite or Transport has no record file or one without records.
int databaseDefaultsNeeded();
// The default-database load of the installation start: reads and checks the archive once, keeps every
// record file that holds records aside as "<file>.old" (then ".old1" .. ".old9"), closes every kind and
// restores all from the archive (kinds without a member start empty). 0 and nothing changed when the
// archive is not sound or a file cannot be kept aside.
int databaseLoadDefaults(const char* archivePath);
