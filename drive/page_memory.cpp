#include "drive/page_memory.h"

#include <atomic>
#include <cstring>
#include <new>

namespace pagememory {

namespace {
std::atomic<int> g_failNext{0};
std::atomic<size_t> g_limit{0};
}

uint8_t* Allocate(size_t size) {
  if (g_failNext.load() > 0 && g_failNext.fetch_sub(1) > 0) return nullptr;
  size_t limit = g_limit.load();
  if (limit != 0 && size > limit) return nullptr;
  void* p = ::operator new(size, std::align_val_t(kPageSize), std::nothrow);
  if (p) std::memset(p, 0, size);
  return static_cast<uint8_t*>(p);
}

void Release(uint8_t* base) {
  if (base) ::operator delete(base, std::align_val_t(kPageSize));
}

void FailNextAllocationsForTest(int count) { g_failNext.store(count); }

void SetAllocationLimitForTest(size_t maxBytes) { g_limit.store(maxBytes); }

}  // namespace pagememory
