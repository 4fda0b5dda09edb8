#pragma once
// The entries of one folder of a store as table rows: its subfolders (FolderManTableProvider) and then,
// for the recordings screen, the recordings, music and pictures whose media files lie in it
// (PVRManTableExtProvider), music and pictures copied there from elsewhere included. Renaming and locking change the
// provider's own copies of the recordings; they reach the metadata files only when the screen saves, and a discard
// reads them again. Runs on the event task under the toolkit lock; a provider is not shared.
#include <memory>
#include <string>
#include <vector>

#include "gui/tables/table_provider.h"
#include "pvr/recordings/recording.h"
#include "pvr/recordings/recording_folder.h"

enum PvrColumn : int32_t {
  kPvrColTitle = 0,
  kPvrColSize = 2,
  kPvrColDate = 3,
  kPvrColMark = 4,
  kPvrColLock = 5,
  kPvrColRow = 6,
  kPvrColMedia = 7,
};
// Sort orders, by the column they compare.
enum PvrSort : int32_t { kPvrSortList = 6, kPvrSortName = 0, kPvrSortDate = 3, kPvrSortSize = 2 };

struct PvrEntry {
  bool isFolder = false;
  Folder folder;
  RecordingRef recording;  // the provider's own copy
  int32_t order = 0;       // the place in the listing
  int64_t bytes = 0;
  bool changed = false;
  // The row's key for the table (its serial word): the recording id, or a number of the folder.
  std::shared_ptr<Object> key;
};

class FolderManTableProvider : public TableDataProvider {
 public:
  ORB_CLASS(FolderManTableProvider, 161, TableDataProvider)
  static int classInit(Object* self, void* argument);  // the argument, when given: the folder path
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
  int getRecord(TablePos pos, int32_t offset, Object** out) override;  // the row's key
  TablePos first() override;
  bool hasNext(TablePos pos) override;
  TablePos next(TablePos pos) override;
  bool hasPrev(TablePos pos) override;
  TablePos prev(TablePos pos) override;

  std::string* folder = nullptr;  // with trailing '/'
  std::vector<PvrEntry>* entries = nullptr;
  std::u16string* cell = nullptr;
  int32_t sortColumn = kPvrSortList;
};

class PVRManTableExtProvider : public FolderManTableProvider {
 public:
  ORB_CLASS(PVRManTableExtProvider, 215, FolderManTableProvider)
  static int classInit(Object* self, void* argument);
};

// Lists the folder (a copy: callers may pass an entry's path) again: subfolders, then media entries for the
// recordings provider, sorted.
void pvrProviderSetFolder(FolderManTableProvider* p, std::string folder);
void pvrProviderSort(FolderManTableProvider* p, int32_t sortColumn);
// The entry at the position, or null.
PvrEntry* pvrProviderEntry(FolderManTableProvider* p, TablePos pos, int32_t offset = 0);
int32_t pvrProviderCount(FolderManTableProvider* p);
// Removes the entry's row.
void pvrProviderRemove(FolderManTableProvider* p, TablePos pos);
// Whether a rename or lock is pending; writes them to the metadata files (1 when all were written).
bool pvrProviderModified(FolderManTableProvider* p);
int pvrProviderSave(FolderManTableProvider* p);
// Music and pictures put into the folder from elsewhere (files without a metadata record, not `known`
// and not in the catalogue) get a record of their own, written at once: kind 4, titled by the file's
// base name. Video files are left alone, as a recording being started or copied may lack its record
// for a moment. The recordings adopted.
std::vector<RecordingRef> pvrAdoptMedia(const std::string& folder, const std::vector<RecordingRef>& known, int64_t now);
// The extension of the path from its last '.', upper-cased ("" without one).
std::string pvrUpperExtension(const std::string& path);
// The media icon of a file by its kind and extension.
int32_t pvrMediaIcon(int mediaKind, const std::string& mediaPath);
