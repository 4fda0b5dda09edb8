#pragma once
// The power that the receiver feeds to an active terrestrial antenna: on or off. OK stores the
// choice in the configuration (TV control passes it to the tuner); EXIT leaves it.
#include "app/install/edit_form.h"

class AntennaPowerTerrestrial : public Dialog {
 public:
  ORB_CLASS(AntennaPowerTerrestrial, 137, Dialog)
  // Attaches the dialog hidden, on the stored configuration.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

bool antennaPowerOpen();
