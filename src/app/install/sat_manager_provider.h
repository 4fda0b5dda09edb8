#pragma once
// The satellites as table rows: every stored satellite, in id order, with its name and orbital
// position. A filter narrows the rows shown: all, the satellites an LNB of the antenna receives
// (its own LNB on an input, or a positioner that reaches it), or the others. A commit that deletes
// satellites also removes their transponders and channels.
#include <set>
#include <string>
#include <vector>

#include "app/install/shown_rows.h"
#include "gui/tables/repository_provider.h"

enum SatColumn : int32_t { kSatColumnName = 0, kSatColumnPosition = 1 };
enum SatFilter : int32_t { kSatAll = 0, kSatOnAntenna = 1, kSatNotOnAntenna = 2 };

class SatManTableProvider : public RepositoryTableProvider {
 public:
  ORB_CLASS(SatManTableProvider, 132, RepositoryTableProvider)
  static int classInit(Object* self, void* argument);  // no argument: the Satellite repository
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int commitChange(uint32_t id, Object* record, int32_t type) override;
  int commitFinish(int ok) override;
  ORB_SHOWN_ROWS
  bool shows(const Object* record) const;

  std::u16string* cell = nullptr;            // the text of the last position cell asked for
  std::vector<uint32_t>* deleted = nullptr;  // satellites deleted by the commit under way
  int32_t filter = kSatAll;
  std::set<uint32_t>* received = nullptr;  // the stored satellites an LNB receives, when filtering
};

SatManTableProvider* satManProviderNew();
// Sets the filter; the table is the caller's to refresh.
void satManSetFilter(SatManTableProvider* p, int32_t filter);
// "19.2°E": the position in hundredths of a degree, east positive.
std::u16string satPositionText(int32_t position);
