#pragma once
// The streaming settings kept in the box's network record: its two ports, the setting that follows
// them and its streaming mode. OK stores them (in the record the network settings share) when every
// value is in range; EXIT leaves them. Also a page of the first-installation wizard.
#include <cstdint>

#include "app/install/edit_form.h"

class Network;

struct StreamingFields {
  uint32_t port1 = 20000, port2 = 20000, setting = 5, mode = 1;
};
StreamingFields streamingFieldsOf(const Network* stored);  // the defaults without a record

class StreamingConfigurationDialog : public Dialog {
 public:
  ORB_CLASS(StreamingConfigurationDialog, 235, Dialog)
  // Attaches the dialog hidden, on the stored network record.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

bool streamingConfigurationOpen();
// The values of the form; false when one is out of range.
bool streamingValues(StreamingConfigurationDialog* dialog, StreamingFields* out);
