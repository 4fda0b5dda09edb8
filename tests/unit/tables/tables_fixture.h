#pragma once
// Tables over the Channel repository of a fresh receiver root: channels with given names (numbered
// 1, 2, ... and with ids 101, 102, ...), a table of number and name columns in a window.
#include <string>
#include <vector>

#include "gui/tables/channel_rows.h"
#include "gui/tables/table.h"
#include "support/temp_root.h"
#include "unit/windows/windows_fixture.h"

class TablesTest : public WindowsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores the channels and saves the file.
  void storeChannels(const std::vector<std::u16string>& names);
  // "Channel 1" .. "Channel n".
  void storeNumbered(int n);
  // A shown, focused table of `rows` rows per page in a window, over a new provider.
  Table* openTable(int32_t rows);
  // Destroys the table, its window and the provider, whichever are still there.
  void closeTable();
  // The file's bytes.
  std::string channelFile() const;
  // The name of the record under the cursor, in UTF-8.
  std::string cursorName();
  // Every matching row's name, in UTF-8.
  std::vector<std::string> matchingNames();

  static constexpr uint32_t kFirstId = 101;
  TempRoot* root = nullptr;
  WidgetContainer* window = nullptr;
  Table* table = nullptr;
  ChannelRowsProvider* provider = nullptr;
  uint32_t tableSerial = kNoSerial, windowSerial = kNoSerial;
};

// A new channel record with an id, number and name (not stored).
Object* channelRecord(uint32_t id, int number, const std::u16string& name);
