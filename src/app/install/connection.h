#pragma once
// How the two satellite tuner inputs are wired: separate cables (tuner configuration 0), or one cable
// from one LNB feeding both (2). OK stores the choice in the configuration; EXIT leaves it.
#include "app/install/edit_form.h"

class Connection : public Dialog {
 public:
  ORB_CLASS(Connection, 136, Dialog)
  // Attaches the dialog hidden, on the stored configuration.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

bool connectionOpen();
