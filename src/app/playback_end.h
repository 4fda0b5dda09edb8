#pragma once
// What the end of a playback (the player reached the end of its file) does on screen, on the event
// task: only stops the playback over an application or the recordings manager; brings a timeshift, or
// a recording played while it records, back to live viewing; stops the playback while something
// records; runs the after-recording step the on-screen manager holds; restarts a recording marked to
// play from the timeshift buffer; and otherwise asks what comes next.
class OSDManager;

void playbackEnd(OSDManager* m);
