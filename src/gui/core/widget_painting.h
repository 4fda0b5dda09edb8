#pragma once
// Which widget is being painted: widgetPaintIn and widgetUpdate make the widget the current one on
// their thread while its paint or its look's update runs (nested paints restore the outer one).
class Widget;

// The widget being painted or updated on this thread (the innermost one), or null outside a paint:
// drawing helpers use it to tell when a text runs outside the widget it belongs to.
const Widget* widgetPainting();
