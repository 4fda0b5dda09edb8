// A writer killed in the middle of saving never leaves a broken file: after each kill the channel
// file loads whole, as the old or the new version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "store_fixture.h"

namespace {

constexpr int kChannels = 5000;

void setGeneration(uint16_t generation) {
  List* all = Records<Channel>::list();
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    static_cast<Channel*>(recordOf(v))->number = generation;
  }
  clearAndDestroy(all);
  object_delete(all);
}

// The child: loads the database, says so, then saves new generations until it is killed.
[[noreturn]] void writer(int ready) {
  repositoryCloseAll();
  Records<Channel>::open();
  char byte = 1;
  if (::write(ready, &byte, 1) != 1) _exit(2);
  for (uint16_t generation = 1;; ++generation) {
    setGeneration(generation);
    if (!Records<Channel>::save()) _exit(3);
  }
}

}  // namespace

TEST_F(StoreTest, AWriterKilledMidSaveLeavesTheOldOrTheNewFile) {
  for (uint32_t i = 0; i < kChannels; ++i) {
    Channel* c = makeChannel(100000 + i, 1000 + i % 1000, 0, u"A channel with a name of some length");
    c->audio.push_back({static_cast<uint16_t>(i), 0, "deu"});
    Records<Channel>::add(c);
  }
  // Kill moments spread over about three saves; the time a save takes here only spreads them.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Records<Channel>::save(), 1);
  auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  repositoryCloseAll();
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> delay(0, static_cast<int>(3 * saveTime.count()) + 1000);
  int kills = 0, saved = 0, torn = 0;  // saved: rounds that ended with a new file
  for (int round = 0; round < 100; ++round) {
    std::string before = read("data/Channel.dat");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      writer(pipeFds[1]);
    }
    close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    close(pipeFds[0]);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) ++kills;

    for (auto& entry : std::filesystem::directory_iterator(root() / "data"))
      if (entry.path().filename().string().find(".tmp") != std::string::npos) ++torn;
    ASSERT_EQ(Records<Channel>::open(), 1);
    ASSERT_EQ(Records<Channel>::count(), kChannels) << "round " << round;
    RecordRef<Channel> first = channelById(100000);
    RecordRef<Channel> last = channelById(100000 + kChannels - 1);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->number, last->number) << "one generation throughout";
    EXPECT_FALSE(exists("data/Channel.dat.bad"));
    if (read("data/Channel.dat") != before) ++saved;
    for (auto& entry : std::filesystem::directory_iterator(root() / "data"))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left by the killed save";
    first.reset();
    last.reset();
    repositoryCloseAll();
  }
  EXPECT_EQ(kills, 100);
  // How the kills fell (rounds that ended with a new file, temporary files left): for the record.
  RecordProperty("rounds_ending_new", saved);
  RecordProperty("rounds_killed_mid_write", torn);
  printf("rounds ending with the new file: %d, killed while writing: %d\n", saved, torn);
}
