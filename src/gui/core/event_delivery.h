#pragma once
// Sending events into the tree: to one subtree (depth first), or to the direct children of one
// container (top first), and the help request of a focused control.
#include "gui/core/ui_event.h"

class Widget;
class WidgetContainer;

// Builds an event for the widget (source -1, target its serial) and delivers it; 0 for a widget
// without handler.
int eventSend(Widget* w, int32_t kind, const EventPayload* payload);
// Under the toolkit lock: the widget's handler, then (unconsumed, a container) each child bottom to
// top until one returns exactly 1.
int eventDeliver(Widget* w, const UiEvent* event);
// Under the toolkit lock: each direct child of the container (null: the Desktop), top first, through
// its own handler, until one returns non-zero. Kinds 27 and 52 are handled here.
int eventOffer(WidgetContainer* c, int32_t kind, const EventPayload* payload);
// The same with the serial that p1's window had when the event was made (kNoSerial: none), so that
// a window destroyed meanwhile, or another object at its address, is never taken for it.
int eventOfferWindow(WidgetContainer* c, int32_t kind, const EventPayload* payload, uint32_t windowSerial);
// The serial of the live object p1 points to, or kNoSerial.
uint32_t eventWindowSerial(const EventPayload* payload);
// Tells the widget's top-level window which help to show (null clears it).
void widgetSetHelp(Widget* w, const void* help);

// What kind 27 does before the page is shown: registered by the application (cancels its pending
// notice while a module menu page is current).
using CiPageHook = void (*)();
void eventSetCiPageHook(CiPageHook hook);
