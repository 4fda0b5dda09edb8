#pragma once
// The key-driven changes of viewing state: teletext on, subtitles, freeze, source switch, zoom and
// mosaic. Event task, under the toolkit lock.
class OSDManager;

void viewTeletextOn(OSDManager* m);
void viewSubtitles(OSDManager* m);
void viewFreeze(OSDManager* m);
void viewSourceSwitch(OSDManager* m);
void viewZoom(OSDManager* m);
void viewMosaic(OSDManager* m);
// A notice shows that keeps the teletext, zoom, mosaic, subtitle and freeze keys from acting.
bool viewNoticeHoldsKeys(OSDManager* m);
