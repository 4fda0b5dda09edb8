/*
 * Holds every recording in an id-keyed map under one mutex, which each function holds for its
 * whole body. Lookups return the shared reference, or null when the id is absent, and the list
 * comes out in ascending id order.
 */
#include "pvr/recordings/recording_catalogue.h"

#include <map>
#include <mutex>

namespace {

struct Catalogue {
  std::mutex lock;
  std::map<uint32_t, RecordingRef> byId;
};
Catalogue& g() {
  static Catalogue c;
  return c;
}

}  // namespace

void catalogueInsert(const RecordingRef& r) {
  if (!r) return;
  std::lock_guard guard(g().lock);
  // An existing entry with the same id is replaced.
  g().byId[r->id] = r;
}

RecordingRef catalogueFind(uint32_t id) {
  std::lock_guard guard(g().lock);
  auto it = g().byId.find(id);
  return it == g().byId.end() ? nullptr : it->second;
}

bool catalogueRemove(uint32_t id) {
  std::lock_guard guard(g().lock);
  return g().byId.erase(id) != 0;
}

std::vector<RecordingRef> catalogueList() {
  std::lock_guard guard(g().lock);
  std::vector<RecordingRef> out;
  out.reserve(g().byId.size());
  for (auto& [id, r] : g().byId) out.push_back(r);
  return out;
}

void catalogueClear() {
  std::lock_guard guard(g().lock);
  g().byId.clear();
}
