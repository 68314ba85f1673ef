// Work posted to a thread, run when that thread dispatches its queue: the way worker threads
// hand changes to the UI thread, which alone may touch its windows.
//
// A thread has a queue once it has called EnsurePostedWorkQueue, SetUiThread,
// MsgWaitForMultipleObjects or WaitDispatching; posting to a thread without one fails. Work
// still queued when its thread ends is dropped unrun. Posting is allowed from any thread,
// dispatching only on the queue's own thread, and work runs in the order it was posted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sync.h"

namespace platform {

// Wake masks for MsgWaitForMultipleObjects. Posted work is the only input here, so any
// non-zero mask wakes on it.
constexpr uint32_t kQsPostMessage = 0x0008;
constexpr uint32_t kQsAllPostMessage = 0x0100;
constexpr uint32_t kQsAllInput = 0x04FF;

// Gives the calling thread a queue if it has none; returns its thread id.
uint32_t EnsurePostedWorkQueue();
// Drops the calling thread's queue and its work; threads of platform/threads.h do it as they end.
void ReleasePostedWorkQueue();
// False with kErrorInvalidThreadId when that thread has no queue, kErrorInvalidParameter for
// empty work.
bool PostWork(uint32_t threadId, std::function<void()> work);

// The process's UI thread: the calling thread becomes it (and gets a queue).
void SetUiThread();
// 0 while no thread is the UI thread or after it has ended.
uint32_t GetUiThreadId();
bool PostUiWork(std::function<void()> work);
// Called on the posting thread after each post to the UI thread, so that a toolkit's own event
// loop can wake and dispatch; it must not block. Empty removes it.
void SetUiWorkNotifier(std::function<void()> notifier);

// Whether work waits in the calling thread's queue.
bool HasPostedWork();
// Runs, in order, the work queued for the calling thread when the call began (work posted
// meanwhile waits for the next call, so work that posts itself cannot starve the caller).
// Returns how many ran.
size_t DispatchPostedWork();

// As WaitForMultipleObjects, but also returns kWaitObject0 + count when the calling thread has
// posted work waiting (wakeMask non-zero). count may be 0 .. kMaximumWaitObjects - 1. With
// waitAll it returns kWaitObject0 only when every object is signalled and work waits.
uint32_t MsgWaitForMultipleObjects(uint32_t count, const WaitHandle* objects, bool waitAll,
                                   uint32_t timeoutMs, uint32_t wakeMask);

// Waits for any of the objects (lowest signalled index wins) while running the calling
// thread's posted work as it arrives. Returns kWaitObject0 + i, kWaitTimeout or kWaitFailed.
uint32_t WaitDispatching(uint32_t count, const WaitHandle* objects, uint32_t timeoutMs);
uint32_t WaitDispatching(const std::vector<WaitHandle>& objects, uint32_t timeoutMs);

}  // namespace platform
