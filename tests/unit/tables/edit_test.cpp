// Copy-on-write editing against a real Channel repository: a roll-back leaves the file and the
// records as they were, a commit writes them, a commit that fails part-way undoes what it applied and
// leaves the file's bytes; the change map's rules; re-applying changes after a reload.
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "runtime/pool.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"
#include "unit/tables/tables_fixture.h"

namespace {

using Editing = TablesTest;

const std::vector<std::u16string> kNames = {u"One", u"Two", u"Three", u"Four", u"Five"};

std::string storedName(uint32_t id) {
  RecordRef<Channel> c = channelById(id);
  return c.get() ? wstr_toUtf8String(c->name.c_str()) : "(none)";
}

Channel* editRow(Table* t, int32_t row, const char16_t* name) {
  Object* record = nullptr;
  if (!tableRecord(t, row, 1, &record)) return nullptr;
  auto* c = object_as<Channel>(record);
  c->name = name;
  return c;
}

// The three kinds of change.
void editThree(Table* t) {
  ASSERT_NE(editRow(t, 1, u"Two (edited)"), nullptr);
  ASSERT_EQ(tableDeleteRow(t, 3), 1);  // "Four"
  ASSERT_EQ(tableAddRecord(t, channelRecord(200, 6, u"Six")), 1);
}

TEST_F(Editing, RollBackLeavesTheFileAndTheRecords) {
  storeChannels(kNames);
  const std::string before = channelFile();
  Table* t = openTable(10);
  editThree(t);
  EXPECT_EQ(cursorName(), "One");
  EXPECT_EQ(providerChangeCount(provider), 3);
  EXPECT_EQ(storedName(kFirstId + 1), "Two");  // the store has not seen the copy
  object_delete(provider);                     // cancelling the screen
  provider = nullptr;
  table->provider = nullptr;
  EXPECT_EQ(channelFile(), before);
  EXPECT_EQ(storedName(kFirstId + 1), "Two");
  EXPECT_EQ(storedName(kFirstId + 3), "Four");
  EXPECT_EQ(storedName(200), "(none)");
}

TEST_F(Editing, CommitWritesEveryChange) {
  storeChannels(kNames);
  const std::string before = channelFile();
  Table* t = openTable(10);
  editThree(t);
  ASSERT_EQ(tableCommit(t), 1);
  EXPECT_EQ(providerChangeCount(provider), 0);
  EXPECT_NE(channelFile(), before);
  // What the file holds, read again.
  repositoryCloseAll();
  EXPECT_EQ(storedName(kFirstId + 1), "Two (edited)");
  EXPECT_EQ(storedName(kFirstId + 3), "(none)");
  EXPECT_EQ(storedName(200), "Six");
  EXPECT_EQ(repositoryCount("Channel"), 5);
  EXPECT_EQ(tableCommit(t), 1);  // nothing left: nothing written
}

TEST_F(Editing, ACommitFailingPartWayLeavesTheFileAsItWasAndTellsTheUser) {
  storeChannels(kNames);
  const std::string before = channelFile();
  Table* t = openTable(10);
  ASSERT_NE(editRow(t, 0, u"One (edited)"), nullptr);
  // A new record under an id the store already has: its add fails after the edit was applied.
  ASSERT_EQ(tableAddRecord(t, channelRecord(kFirstId + 2, 9, u"Clash")), 1);
  EXPECT_EQ(tableCommit(t), 0);
  EXPECT_EQ(channelFile(), before);
  EXPECT_EQ(storedName(kFirstId), "One");  // the applied edit was undone in memory too
  EXPECT_EQ(storedName(kFirstId + 2), "Three");
  EXPECT_EQ(providerChangeCount(provider), 2);  // still pending
  // Through the question on closing: yes, the commit fails, a notice says so and the window stays.
  tableConfirmSave(t, nullptr);
  auto* question = object_as<MessagePrompt>(desktopFocus(desktop));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text, std::u16string(resString(STR_SAVE_CHANGES)));
  EXPECT_EQ(press(10), 1);
  cycles(2);
  auto* notice = object_as<MessagePrompt>(desktopFocus(desktop));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text, std::u16string(resString(STR_SAVE_FAILED)));
  EXPECT_NE(live_find(window->serial), nullptr);
  EXPECT_EQ(channelFile(), before);
  EXPECT_EQ(press(10), 1);
}

std::vector<int> g_saved;
void saved(Table*, int result, void*) { g_saved.push_back(result); }

TEST_F(Editing, TheQuestionOnClosingCommitsOrDiscards) {
  for (intptr_t answer : {10, 27}) {
    SCOPED_TRACE("answer key " + std::to_string(answer));
    g_saved.clear();
    storeChannels(kNames);
    const std::string before = channelFile();
    Table* t = openTable(10);
    ASSERT_NE(editRow(t, 2, u"Three (edited)"), nullptr);
    const uint32_t windowSerial = window->serial;
    tableConfirmSave(t, nullptr, saved, nullptr);
    EXPECT_EQ(press(answer), 1);
    cycles(2);
    EXPECT_EQ(g_saved, std::vector<int>{answer == 10 ? 1 : 0});
    EXPECT_EQ(live_find(windowSerial), nullptr);  // the window went
    window = nullptr;
    EXPECT_EQ(channelFile() == before, answer != 10);
    EXPECT_EQ(storedName(kFirstId + 2), answer == 10 ? "Three (edited)" : "Three");
    TearDown();
    SetUp();
  }
}

// A logging provider for the order of commits.
class Logged : public ChannelRowsProvider {
 public:
  ORB_CLASS(Logged, 249, ChannelRowsProvider)
  int commitChange(uint32_t id, Object*, int32_t type) override {
    log.push_back({id, type});
    return 1;
  }
  int commitFinish(int ok) override { return ok; }
  std::vector<std::pair<uint32_t, int32_t>> log;
};

TEST_F(Editing, ChangeMapRulesAndCommitOrder) {
  storeChannels(kNames);
  Table* t = openTable(10);
  auto* logged = object_create<Logged>();
  object_delete(provider);
  provider = logged;
  tableSetProvider(t, logged);
  ASSERT_EQ(tableAddRecord(t, channelRecord(90, 6, u"Added")), 1);
  Channel* copy = editRow(t, 1, u"Edited once");
  EXPECT_EQ(editRow(t, 1, u"Edited twice"), copy);  // the same copy: one change
  ASSERT_EQ(tableDeleteRow(t, 4), 1);               // "Five"
  ASSERT_EQ(tableDeleteRow(t, 0), 1);               // "One", deleted then added again: modified
  ASSERT_EQ(tableAddRecord(t, channelRecord(kFirstId, 1, u"One again")), 1);
  Object* twice = channelRecord(kFirstId, 1, u"Twice");
  EXPECT_EQ(tableAddRecord(t, twice), 0);  // refused: the caller keeps it
  object_delete(twice);
  EXPECT_EQ(providerChange(logged, kFirstId)->type, kChangeModified);
  ASSERT_EQ(tableCommit(t), 1);
  const std::vector<std::pair<uint32_t, int32_t>> order = {
      {90, kChangeAdded}, {kFirstId, kChangeModified}, {kFirstId + 1, kChangeModified}, {kFirstId + 4, kChangeDeleted}};
  EXPECT_EQ(logged->log, order);
}

// Deleting a row added in the same edit drops its change: nothing reaches the store, and the
// record goes with its row.
TEST_F(Editing, DeletingARowAddedInTheSameEditForgetsIt) {
  storeChannels(kNames);
  Table* t = openTable(10);
  Object* added = channelRecord(300, 7, u"Short-lived");
  const uint32_t serial = added->serial;
  ASSERT_EQ(tableAddRecord(t, added), 1);
  const int64_t inUse = pool_totals().bytesInUse;
  ASSERT_EQ(tableDeleteRow(t, 5), 1);
  EXPECT_EQ(providerChange(provider, serial), nullptr);
  EXPECT_LT(pool_totals().bytesInUse, inUse);  // the record is gone
  EXPECT_EQ(tableCommit(t), 1);
  EXPECT_EQ(repositoryCount("Channel"), 5);
  EXPECT_EQ(storedName(300), "(none)");
}

TEST_F(Editing, ReapplyingAfterAReload) {
  storeChannels(kNames);
  Table* t = openTable(10);
  editThree(t);
  repositoryProviderReload(provider);
  tableRefresh(t);
  EXPECT_EQ(matchingNames(), (std::vector<std::string>{"One", "Two (edited)", "Three", "Five", "Six"}));
  EXPECT_EQ(providerChangeCount(provider), 3);
}

}  // namespace
