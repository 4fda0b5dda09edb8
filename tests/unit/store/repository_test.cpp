// Repositories and record files: open, save, versions, broken files, restores, archive tables.
#include <gtest/gtest.h>

#include "store/channels/codecs.h"
#include "store_fixture.h"

namespace {

class RepositoryTest : public StoreTest {
 protected:
  // A Favourites file of groups 1..n.
  std::string favourites(int n) {
    // A version-0 header followed by records 1..n, each named "Group": 12 + 2 + 2 * 5 = 24 bytes,
    // so favourites(3) is 16 + 72 = 88 bytes.
    std::string bytes = header(0);
    for (int i = 1; i <= n; ++i) {
      auto* f = recordNew<Favourite>(static_cast<uint32_t>(i));
      f->name = u"Group";
      bytes += recordBytes(f);
      object_delete(f);
    }
    return bytes;
  }
  // Registers the kind under the name "Favourites", backed by data/Favourites.dat; registration
  // goes by name, so a second call fails until the repositories are closed.
  int openFavourites() { return repositoryOpen("Favourites", favouriteRead, favouriteWrite, Favourite::kClassId); }
};

}  // namespace

TEST_F(RepositoryTest, OpenRefusesBadArguments) {
  // Each call breaks one argument (empty name, no reader, no writer, class id 0 or kNoClass); all
  // return 0 and register nothing, so the later open still succeeds.
  EXPECT_EQ(repositoryOpen("", favouriteRead, favouriteWrite, 15), 0);
  EXPECT_EQ(repositoryOpen("Favourites", nullptr, favouriteWrite, 15), 0);
  EXPECT_EQ(repositoryOpen("Favourites", favouriteRead, nullptr, 15), 0);
  EXPECT_EQ(repositoryOpen("Favourites", favouriteRead, favouriteWrite, 0), 0);
  EXPECT_EQ(repositoryOpen("Favourites", favouriteRead, favouriteWrite, kNoClass), 0);
  EXPECT_EQ(openFavourites(), 1);
  EXPECT_EQ(openFavourites(), 0);  // already registered
}

TEST_F(RepositoryTest, AMissingFileBecomesAnEmptyFileOfTheCurrentVersion) {
  // Channel's current version is 1 and Favourites' is 0, so a missing file is created as just the
  // 16-byte header of that version.
  ASSERT_EQ(Records<Channel>::open(), 1);
  EXPECT_EQ(read("data/Channel.dat"), header(1));
  ASSERT_EQ(openFavourites(), 1);
  EXPECT_EQ(read("data/Favourites.dat"), header(0));
  // Closing empties the registry, and a kind that is closed counts 0 records.
  repositoryCloseAll();
  EXPECT_EQ(Records<Channel>::count(), 0);
}

TEST_F(RepositoryTest, SaveWritesRecordsInIdOrderAndReloadsThem) {
  write("data/Favourites.dat", favourites(0));
  ASSERT_EQ(openFavourites(), 1);
  // Added out of order; the save below must sort them by id.
  for (uint32_t id : {5u, 2u, 8u}) {
    auto* f = recordNew<Favourite>(id);
    f->name = u"G";
    ASSERT_EQ(repositoryAdd("Favourites", f), 1);
  }
  auto* dup = recordNew<Favourite>(2);
  EXPECT_EQ(repositoryAdd("Favourites", dup), 0);  // the caller keeps it
  object_delete(dup);
  auto* other = recordNew<Satellite>(3);
  EXPECT_EQ(repositoryAdd("Favourites", other), 0) << "another class";
  object_delete(other);
  ASSERT_EQ(repositorySave("Favourites"), 1);
  std::string bytes = read("data/Favourites.dat");
  // Three 16-byte records (name "G": 12 + 2 + 2) follow the header; byte 4 of each holds the low
  // byte of its id, giving 2, 5, 8.
  ASSERT_EQ(bytes.size(), 16u + 3 * 16);
  EXPECT_EQ(bytes[16 + 4], 2);
  EXPECT_EQ(bytes[32 + 4], 5);
  EXPECT_EQ(bytes[48 + 4], 8);
  repositoryCloseAll();
  ASSERT_EQ(openFavourites(), 1);
  // Reopening from the saved file gives the same three records.
  EXPECT_EQ(repositoryCount("Favourites"), 3);
}

TEST_F(RepositoryTest, AnOlderVersionIsReadAndSavedAsTheCurrentOne) {
  std::string v0 = header(0);
  auto* t = makeTransport(1001, 192, 10744, 1);
  // The version-1 bytes of the same transport, which the save must reproduce.
  std::string v1 = recordBytes(t);
  // The same transport in the version-0 packing: polarisation in bits 24-26.
  std::string record = v1.substr(0, 16);
  // Symbol rate 27500, FEC 4 in bits 16-23 and polarisation 1 in bits 24-26 are the values of t,
  // so the converted record must match it.
  uint32_t word = 27500u | 4u << 16 | 1u << 24;
  for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(word >> (8 * i)));
  write("data/Transport.dat", v0 + record);
  ASSERT_EQ(Records<Transport>::open(), 1);
  RecordRef<Transport> back = transportById(1001);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->polarisation, 1);
  ASSERT_EQ(Records<Transport>::save(), 1);
  // Saving rewrites the file in the current version even though no record changed.
  EXPECT_EQ(read("data/Transport.dat"), header(1) + v1);
  object_delete(t);
}

// Broken files load what they can soundly read, are kept aside byte for byte at once, and never crash.
TEST_F(RepositoryTest, BrokenFilesLoadWhatTheyCanAndAreSetAside) {
  std::string good = favourites(3);
  std::string flipped = good;
  flipped[16 + 24] ^= 0x40;  // the class id of the second record (records are 24 bytes)
  // loaded is the record count after opening; aside says whether a byte-for-byte .bad copy must
  // appear.
  struct Case {
    const char* what;
    std::string bytes;
    int loaded;
    bool aside;
  } cases[] = {
      {"empty", "", 0, true},
      {"shorter than the header", good.substr(0, 10), 0, true},
      {"truncated in the third record", good.substr(0, good.size() - 3), 2, true},
      // The load goes on at the third record: only the damaged one is dropped.
      {"bit flipped in the second record", flipped, 2, true},
      {"header only", good.substr(0, 16), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with nothing registered and no old .bad copy, so exists reflects only this
    // case's file.
    repositoryCloseAll();
    std::filesystem::remove(host("data/Favourites.dat.bad"));
    write("data/Favourites.dat", c.bytes);
    // Opening succeeds even for broken files; the damage shows only in the count and the .bad
    // copy.
    ASSERT_EQ(openFavourites(), 1);
    EXPECT_EQ(repositoryCount("Favourites"), c.loaded);
    EXPECT_EQ(exists("data/Favourites.dat.bad"), c.aside);
    if (c.aside) {
      EXPECT_EQ(read("data/Favourites.dat.bad"), c.bytes);
    }
    // Saving over a broken file succeeds and must leave the copy as it was.
    ASSERT_EQ(repositorySave("Favourites"), 1);
    if (c.aside) {
      EXPECT_EQ(read("data/Favourites.dat.bad"), c.bytes) << "the copy stays untouched";
    }
  }
}

TEST_F(RepositoryTest, AFileOfANewerVersionIsSetAsideNotDeleted) {
  // Version 99 is above the current 1: nothing is loaded, the file moves to .bad unchanged and an
  // empty current file replaces it.
  std::string newer = header(99) + "future records";
  write("data/Channel.dat", newer);
  ASSERT_EQ(Records<Channel>::open(), 1);
  EXPECT_EQ(Records<Channel>::count(), 0);
  EXPECT_EQ(read("data/Channel.dat.bad"), newer);
  EXPECT_EQ(read("data/Channel.dat"), header(1));
}

TEST_F(RepositoryTest, DuplicateIdsInAFileKeepTheFirst) {
  std::string bytes = favourites(2);
  // A third record repeats id 1 with another name; the one loaded must be the first, named
  // "Group".
  auto* again = recordNew<Favourite>(1);
  again->name = u"Second";
  bytes += recordBytes(again);
  object_delete(again);
  write("data/Favourites.dat", bytes);
  ASSERT_EQ(openFavourites(), 1);
  EXPECT_EQ(repositoryCount("Favourites"), 2);
  Reference* first = repositoryGet("Favourites", 1);
  EXPECT_EQ(static_cast<Favourite*>(first->target)->name, u"Group");
  reference_release(first);
}

TEST_F(RepositoryTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  write("data/Favourites.dat", favourites(2));
  ASSERT_EQ(openFavourites(), 1);
  Reference* ref = repositoryGet("Favourites", 2);
  // 70000 UTF-16 units do not fit the 16-bit unit count, so the writer fails.
  static_cast<Favourite*>(ref->target)->name.assign(70000, u'x');  // longer than a record can hold
  EXPECT_EQ(repositorySave("Favourites"), 0);
  // The save fails as a whole: the file on disk keeps both original records byte for byte.
  EXPECT_EQ(read("data/Favourites.dat"), favourites(2));
  reference_release(ref);
}

TEST_F(RepositoryTest, HandedOutRecordsOutliveTheirRemoval) {
  write("data/Favourites.dat", favourites(3));
  ASSERT_EQ(openFavourites(), 1);
  Reference* ref = repositoryGet("Favourites", 2);
  // With a null filter every record matches, so the first in id order, id 1, is found.
  Reference* found = repositoryFindFirst("Favourites", nullptr);
  ASSERT_TRUE(ref && found);
  EXPECT_EQ(found->target->serial, 1u);
  EXPECT_EQ(repositoryRemove("Favourites", ref->target), 1);
  // Once removed, the record is no longer in the repository, so a second removal returns 0.
  EXPECT_EQ(repositoryRemove("Favourites", ref->target), 0);
  // Closing drops the repository's hold, but both references still keep their records alive.
  repositoryCloseAll();
  EXPECT_EQ(static_cast<Favourite*>(ref->target)->name, u"Group");  // still alive (ASan checks)
  reference_release(ref);
  reference_release(found);
}

// A removed record added back through a reference someone holds shares that holder's count: the
// holder letting go leaves the record alive in the repository.
TEST_F(RepositoryTest, ARecordAddedBackThroughAHeldReferenceOutlivesTheHolder) {
  write("data/Favourites.dat", favourites(2));
  ASSERT_EQ(openFavourites(), 1);
  Reference* held = repositoryGet("Favourites", 2);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(repositoryRemove("Favourites", held->target), 1);
  // Adding back through the reference makes the repository share the holder's count rather than
  // take a separate object.
  ASSERT_EQ(repositoryAdd("Favourites", held), 1);
  EXPECT_EQ(repositoryAdd("Favourites", held), 0) << "the id is taken again";
  // After the holder lets go, the repository's share must keep the record alive.
  reference_release(held);
  Reference* again = repositoryGet("Favourites", 2);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(static_cast<Favourite*>(again->target)->name, u"Group");  // ASan checks it was not freed
  reference_release(again);
  EXPECT_EQ(repositorySave("Favourites"), 1);
  repositoryCloseAll();
}

TEST_F(RepositoryTest, ListsFilterAndComeInIdOrder) {
  write("data/Favourites.dat", favourites(4));
  ASSERT_EQ(openFavourites(), 1);
  // A filter that returns nonzero drops the record, so this one drops all four.
  Filter* none = filterNew([](void*, void*) { return 1; }, nullptr);
  List* empty = repositoryList("Favourites", none, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(count(empty), 0);
  object_delete(empty);
  // serial % 2 is 1 for ids 1 and 3, which are dropped, leaving 2 and 4 with 2 first.
  Filter* even = filterNew([](void* v, void*) { return static_cast<int>(recordOf(v)->serial % 2); }, nullptr);
  // Both list forms must give the same records in id order.
  for (int asArray : {0, 1}) {
    List* list = repositoryList("Favourites", even, asArray);
    ASSERT_EQ(count(list), 2);
    ListValue v = nullptr;
    valueAt(list, firstPos(list), &v);
    EXPECT_EQ(recordOf(v)->serial, 2u);
    clearAndDestroy(list);
    object_delete(list);
  }
  EXPECT_EQ(repositoryList("Nothing", nullptr, 0), nullptr);
  object_delete(none);
  object_delete(even);
}

TEST_F(RepositoryTest, NewIdsNeverMeetStoredOnes) {
  ASSERT_EQ(openFavourites(), 1);
  // An empty repository hands out 65535 first.
  EXPECT_EQ(repositoryNextId("Favourites"), 65535u);
  repositoryAdd("Favourites", recordNew<Favourite>(90000));
  // The next id is one above the highest stored: 90000 gives 90001.
  EXPECT_EQ(repositoryNextId("Favourites"), 90001u);
  repositoryAdd("Favourites", recordNew<Favourite>(0xFFFFFFFFu));
  // With 0xFFFFFFFF stored there is no id above it, and the result drops back to 65535.
  uint32_t next = repositoryNextId("Favourites");
  EXPECT_EQ(next, 65535u);
}

TEST_F(RepositoryTest, RestoreReplacesOnlyFromASoundMember) {
  kindDescribe(kindOf<Favourite>());
  write("data/Favourites.dat", favourites(1));
  writeArchive("data/other.zip", {{"Satellite.dat", header(0)}});
  // An archive without a Favourites.dat member and an archive that does not exist both fail and
  // leave the file alone.
  EXPECT_EQ(repositoryRestore("data/other.zip", "Favourites"), 0);
  EXPECT_EQ(repositoryRestore("data/missing.zip", "Favourites"), 0);
  EXPECT_EQ(read("data/Favourites.dat"), favourites(1));

  writeArchive("data/good.zip", {{"Favourites.dat", favourites(3)}});
  std::string damaged = read("data/good.zip");
  // 30 is the fixed size of a zip local file header and 14 the length of "Favourites.dat", so the
  // flip hits byte 2 of the member's compressed data.
  damaged[30 + 14 + 2] ^= 0x55;  // inside the deflated data of the only member
  write("data/bad.zip", damaged);
  EXPECT_EQ(repositoryRestore("data/bad.zip", "Favourites"), 0);
  EXPECT_EQ(read("data/Favourites.dat"), favourites(1));
  // Members that inflate with their CRC but do not read as records of the kind.
  for (const std::string& unreadable : {favourites(2) + "junk", favourites(2).substr(0, 30)}) {
    writeArchive("data/unreadable.zip", {{"Favourites.dat", unreadable}});
    EXPECT_EQ(repositoryRestore("data/unreadable.zip", "Favourites"), 0);
    EXPECT_EQ(read("data/Favourites.dat"), favourites(1));
  }
  // Only the sound archive replaces the file, with its member's bytes.
  EXPECT_EQ(repositoryRestore("data/good.zip", "Favourites"), 1);
  EXPECT_EQ(read("data/Favourites.dat"), favourites(3));
}

TEST_F(RepositoryTest, ArchiveTablesOpenFlatOrNestedAndRefuseDuplicates) {
  writeArchive("data/flat.zip", {{"en/Favourites.dat", favourites(2)}});
  std::string inner;
  {
    writeArchive("data/inner.zip", {{"skin/Favourites.dat", favourites(3)}});
    inner = read("data/inner.zip");
  }
  writeArchive("data/nested.zip", {{"inner.zip", inner}});
  // The table name is the member path without ".dat"; 15 is the same class id the first test
  // accepts.
  ASSERT_EQ(repositoryOpenFromArchive("data/flat.zip", "en/Favourites", favouriteRead, 15), 1);
  EXPECT_EQ(repositoryCount("en/Favourites"), 2);
  EXPECT_EQ(repositorySave("en/Favourites"), 0) << "read-only";
  // The outer archive holds inner.zip, and the member skin/Favourites.dat is still found inside it
  // by its path.
  ASSERT_EQ(repositoryOpenFromArchive("data/nested.zip", "skin/Favourites", favouriteRead, 15), 1);
  EXPECT_EQ(repositoryCount("skin/Favourites"), 3);

  // Two records, then record 1 again: a record file keeps the first duplicate, but an archive
  // table with a duplicate is refused and left unregistered.
  std::string dup = favourites(2) + favourites(1).substr(16);
  writeArchive("data/dup.zip", {{"Favourites.dat", dup}});
  EXPECT_EQ(repositoryOpenFromArchive("data/dup.zip", "Favourites", favouriteRead, 15), 0);
  EXPECT_FALSE(repositoryIsOpen("Favourites"));
  // A truncated last record ends the table without reading past the member.
  writeArchive("data/cut.zip", {{"Favourites.dat", favourites(2).substr(0, 16 + 24 + 5)}});
  ASSERT_EQ(repositoryOpenFromArchive("data/cut.zip", "Favourites", favouriteRead, 15), 1);
  EXPECT_EQ(repositoryCount("Favourites"), 1);
}

TEST_F(RepositoryTest, CloseDeletesTheFileOnlyWhenAsked) {
  ASSERT_EQ(openFavourites(), 1);
  // With the third argument 0 the file stays; with 1 it is removed, as checked at the end.
  EXPECT_EQ(repositoryCloseIfOpen("Favourites", 1, 0), 1);
  EXPECT_TRUE(exists("data/Favourites.dat"));
  EXPECT_EQ(repositoryClose("Favourites", 0), 1);
  EXPECT_TRUE(exists("data/Favourites.dat"));
  // A further close of the same name returns 0.
  EXPECT_EQ(repositoryClose("Favourites", 1), 0);
  ASSERT_EQ(openFavourites(), 1);
  EXPECT_EQ(repositoryCloseIfOpen("Favourites", 1, 1), 1);
  EXPECT_FALSE(exists("data/Favourites.dat"));
}
