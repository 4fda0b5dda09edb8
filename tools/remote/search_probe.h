#pragma once
// The channel search for scripts: the condition "search-finished" (a shown result window whose search
// has ended).
void searchProbe_register();
