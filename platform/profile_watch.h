// Change notices for the files the private-profile layer keeps cached.
//
// A cached read must see every change that has landed, by another program or by us, yet a
// stat() per read costs more than the lookup it guards. The kernel's notices (inotify) tell of a
// change without asking for each file: a read first takes in the notices queued so far (one
// non-blocking read of one descriptor for every file), then trusts each cached copy whose marks
// are unchanged. A notice is queued before the writing call returns, so a change is seen by the
// next read after it lands.
//
// What is watched for one path:
//   the folder that holds it   notices for its name (any letter case): created, written,
//                              replaced, renamed, removed, its attributes changed
//   the file itself            written or changed through any name (a link elsewhere)
//   for a missing path         the deepest folder that exists, for the next name on the way
// A change of a folder higher up (renamed, or a name appearing there in another case) is not
// seen; a lost notice (the kernel's queue overflowed) or a watch the kernel ends makes every
// mark stale. Without notices (the limits reached) Watch returns false and callers check the
// file on every read.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace profilewatch {

// One counter and the value it had when a copy was taken; the copy holds while they are equal.
struct Mark {
  const std::atomic<uint64_t>* counter = nullptr;
  uint64_t value = 0;
  bool Holds() const { return counter->load(std::memory_order_acquire) == value; }
};

// Starts watching what decides the content of `hostPath` (see above) and appends the marks to
// check. Call it before reading the path. False when notices are not available for it.
bool Watch(const std::string& hostPath, std::vector<Mark>* marks);

// Takes in the notices queued so far. False when notices are not available at all.
bool Refresh();

}  // namespace profilewatch
}  // namespace platform
