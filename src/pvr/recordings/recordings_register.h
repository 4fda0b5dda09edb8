#pragma once
// Start-up of recordings and playback: the catalogue read from both stores (recordings cut off by the
// end of the program mended), and TV control's recorder hooks filled with the catalogue, the metadata
// files, the shared file table and the player.
void recordings_register();
