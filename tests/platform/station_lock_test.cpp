#include "platform/station_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(StationFolderLock, OneHolderPerFolderUntilReleased) {
  testsupport::TempDir dir;
  testsupport::TempDir other;
  platform::StationFolderLock first;
  platform::StationFolderLock second;
  std::string error;
  ASSERT_TRUE(first.Acquire(dir.path(), &error)) << error;
  EXPECT_FALSE(second.Acquire(dir.path(), &error));
  EXPECT_EQ(error, "another station program runs in " + dir.path());
  EXPECT_FALSE(second.Held());
  // Another folder has a lock of its own.
  EXPECT_TRUE(second.Acquire(other.path(), &error)) << error;
  second.Release();
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), &error)) << error;
}

TEST(StationFolderLock, AFolderThatIsNotThereIsNamed) {
  testsupport::TempDir dir;
  platform::StationFolderLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(dir.path() + "/missing", &error));
  EXPECT_EQ(error, dir.path() + "/missing/zn-station.lock: No such file or directory");
  EXPECT_FALSE(lock.Held());
}

}  // namespace
