/*
 * Keeps one table of registered recording and scheduling callbacks and answers each query through
 * it, with false or -1 when that callback is unset.
 */
#include "app/osd/osd_hooks.h"

namespace {
OsdRecordingQueries g_queries;
}

// Copies the whole table, so a later registration also clears entries it leaves unset.
void osd_setRecordingQueries(const OsdRecordingQueries& queries) { g_queries = queries; }
const OsdRecordingQueries& osd_recordingQueries() { return g_queries; }

bool osd_recordingRuns() { return g_queries.recordingRuns && g_queries.recordingRuns(); }
bool osd_playbackRuns() { return g_queries.playbackRuns && g_queries.playbackRuns(); }
bool osd_playbackIsTimeshift() { return g_queries.playbackIsTimeshift && g_queries.playbackIsTimeshift(); }
bool osd_somethingRecordsOrPlays() { return osd_recordingRuns() || osd_playbackRuns(); }
int64_t osd_secondsToNextTimer() { return g_queries.secondsToNextTimer ? g_queries.secondsToNextTimer() : -1; }
bool osd_timerWake() { return g_queries.timerWake && g_queries.timerWake(); }
