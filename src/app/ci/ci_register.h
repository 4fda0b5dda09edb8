#pragma once
// The common-interface module's menus in the receiver: the module link (a scripted module when one
// is inserted), the still behind the pages, the main menu's item, the notice the open page cancels,
// and the dialogue task started and stopped with the other services.
void ci_register();
// The main menu's module item: starts the dialogue with the module, whose pages then take the
// screen; when the module does not answer, a message says so. True when the dialogue started.
bool ciOpenModuleMenu();
