#pragma once
// Services of the application that run beside the screens (the timer scheduler, say): registered
// before start-up, started once everything below them is up, and stopped first at shutdown, in the
// reverse order.
using ServiceStep = void (*)();
void services_add(const char* name, ServiceStep start, ServiceStep stop);
void services_startAll();
void services_stopAll();
