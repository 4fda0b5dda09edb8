#pragma once
// The receiver's IP settings: address, netmask, gateway and two name servers, each "a.b.c.d". OK
// stores them in the box's network record (the first one, made when there is none) when every
// address reads whole; EXIT leaves them.
#include "app/install/edit_form.h"

class Network;

class NetworkConfigurationDialog : public Dialog {
 public:
  ORB_CLASS(NetworkConfigurationDialog, 234, Dialog)
  // Attaches the dialog hidden, on the stored network record.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

bool networkConfigurationOpen();

// Stores the box's network record changed by `edit` (on a copy of the stored one, else on a new one
// with the defaults); false, with the stored record left as it was, when it cannot be saved.
bool networkStoreEdited(void (*edit)(Network* record, const void* values), const void* values);
