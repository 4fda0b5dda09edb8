// Shutdown takes the mass-storage lock for good, so it gets a test program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include "devices/storage/storage.h"
#include "runtime/process.h"

TEST(StorageShutdown, FileOperationsWaitForEverAfterwards) {
  // A repeat in the same program finds the storage shut down already: nothing left to check.
  static bool ran = false;
  if (std::exchange(ran, true)) GTEST_SKIP() << "storage was shut down by the first run";
  process_init();
  storage_init();
  EXPECT_EQ(storage_isMounted("hdd"), 1);
  storage_shutdown();
  storage_shutdown();  // only the first call acts
  EXPECT_EQ(storage_isMounted("hdd"), 0);
  EXPECT_EQ(storage_isMounted("usb"), 1);

  static std::atomic<bool> returned{false};  // the blocked thread outlives the test
  std::thread([] {
    storage_open("/usb/x", kStorageRead);
    returned = true;
  }).detach();
  process_sleep(200);
  EXPECT_FALSE(returned);
  // Operations without the lock still answer.
  EXPECT_EQ(storage_remove("/usb/none"), -1);
}
