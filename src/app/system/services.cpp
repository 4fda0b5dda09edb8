/*
 * Keeps a list of services, unique by name, under a lock. Starting and stopping run over a copy
 * taken under the lock, so a step runs with the lock free; stopping goes in reverse order of
 * registration.
 */
#include "app/system/services.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Service {
  std::string name;
  ServiceStep start, stop;
};
std::mutex g_lock;
std::vector<Service> g_services;

std::vector<Service> copy() {
  std::lock_guard guard(g_lock);
  return g_services;
}

}  // namespace

void services_add(const char* name, ServiceStep start, ServiceStep stop) {
  std::lock_guard guard(g_lock);
  for (const Service& s : g_services)
    if (s.name == name) return;
  g_services.push_back({name, start, stop});
}

void services_startAll() {
  for (const Service& s : copy())
    if (s.start) s.start();
}

void services_stopAll() {
  std::vector<Service> all = copy();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->stop) it->stop();
}
