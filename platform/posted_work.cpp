#include "platform/posted_work.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/threads.h"
#include "platform/win_error.h"

namespace platform {

namespace {

// A thread's queue; as a waitable object it is signalled while work waits, and a wait does not
// take the work (the dispatch does).
class WorkQueue : public WaitableObject {
 public:
  void Push(std::function<void()> work) {
    UpdateState([&] { m_items.push_back(std::move(work)); });
  }
  std::deque<std::function<void()>> TakeAll() {
    std::deque<std::function<void()>> items;
    UpdateState([&] { items.swap(m_items); });
    return items;
  }
  bool HasWork() const {
    return ReadState([this] { return !m_items.empty(); });
  }

 private:
  bool IsSignalledLocked() const override { return !m_items.empty(); }
  void ConsumeLocked() override {}

  std::deque<std::function<void()>> m_items;
};

struct Registry {
  std::mutex mutex;
  std::map<uint32_t, std::shared_ptr<WorkQueue>> queues;
  uint32_t uiThreadId = 0;
  std::function<void()> uiNotifier;
};

Registry& TheRegistry() {
  // Never destroyed: threads may end after the process's statics are gone.
  static Registry* registry = new Registry;
  return *registry;
}

// The calling thread's queue; unregistered (and its work dropped) when the thread ends.
struct QueueOwner {
  std::shared_ptr<WorkQueue> queue;
  uint32_t threadId = 0;

  void Release() {
    if (!queue) return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.queues.erase(threadId);
    if (registry.uiThreadId == threadId) registry.uiThreadId = 0;
    queue.reset();
  }
  ~QueueOwner() { Release(); }
};
thread_local QueueOwner t_queue;

WorkQueue& OwnQueue() {
  if (!t_queue.queue) {
    t_queue.queue = std::make_shared<WorkQueue>();
    t_queue.threadId = GetCurrentThreadId();
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.queues[t_queue.threadId] = t_queue.queue;
  }
  return *t_queue.queue;
}

}  // namespace

void ReleasePostedWorkQueue() { t_queue.Release(); }

uint32_t EnsurePostedWorkQueue() {
  OwnQueue();
  return t_queue.threadId;
}

bool PostWork(uint32_t threadId, std::function<void()> work) {
  if (!work) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::shared_ptr<WorkQueue> queue;
  std::function<void()> notifier;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.queues.find(threadId);
    if (it != registry.queues.end()) queue = it->second;
    if (threadId == registry.uiThreadId) notifier = registry.uiNotifier;
  }
  if (!queue) {
    SetLastError(kErrorInvalidThreadId);
    return false;
  }
  queue->Push(std::move(work));
  if (notifier) notifier();
  return true;
}

void SetUiThread() {
  uint32_t id = EnsurePostedWorkQueue();
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.uiThreadId = id;
}

uint32_t GetUiThreadId() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.uiThreadId;
}

void SetUiWorkNotifier(std::function<void()> notifier) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.uiNotifier = std::move(notifier);
}

bool PostUiWork(std::function<void()> work) {
  uint32_t id = GetUiThreadId();
  if (id == 0) {
    SetLastError(kErrorInvalidThreadId);
    return false;
  }
  return PostWork(id, std::move(work));
}

bool HasPostedWork() { return t_queue.queue && t_queue.queue->HasWork(); }

size_t DispatchPostedWork() {
  if (!t_queue.queue) return 0;
  std::deque<std::function<void()>> items = t_queue.queue->TakeAll();
  size_t ran = 0;
  for (auto& work : items) {
    work();
    ++ran;
  }
  return ran;
}

uint32_t MsgWaitForMultipleObjects(uint32_t count, const WaitHandle* objects, bool waitAll,
                                   uint32_t timeoutMs, uint32_t wakeMask) {
  if (count >= kMaximumWaitObjects || (count > 0 && objects == nullptr) ||
      (count == 0 && wakeMask == 0)) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  const WaitableObject* raw[kMaximumWaitObjects];
  for (uint32_t i = 0; i < count; ++i) raw[i] = objects[i].get();
  uint32_t total = count;
  if (wakeMask != 0) raw[total++] = &OwnQueue();
  return WaitForObjects(raw, total, waitAll, DeadlineAfter(timeoutMs));
}

uint32_t WaitDispatching(uint32_t count, const WaitHandle* objects, uint32_t timeoutMs) {
  if (count == 0 || count >= kMaximumWaitObjects || objects == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  const WaitableObject* raw[kMaximumWaitObjects];
  for (uint32_t i = 0; i < count; ++i) raw[i] = objects[i].get();
  raw[count] = &OwnQueue();
  WaitDeadline deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    DispatchPostedWork();
    uint32_t result = WaitForObjects(raw, count + 1, false, deadline);
    if (result != kWaitObject0 + count) return result;
  }
}

uint32_t WaitDispatching(const std::vector<WaitHandle>& objects, uint32_t timeoutMs) {
  if (objects.size() >= kMaximumWaitObjects) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  return WaitDispatching(static_cast<uint32_t>(objects.size()), objects.data(), timeoutMs);
}

}  // namespace platform
