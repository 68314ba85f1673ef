// What the pages that run one drive task in a thread of their own (the bad-table page, the
// result pages) share: where the task's reports go and how its thread is collected.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace pagetask {

// ".\<WorkingNo>_<PC>\<stationFolder>", the folder the task's device object reports in (the
// parts made safe as path components; the computer name cut to 16 characters).
std::string RootFolder(const char* stationFolder);

// ".\_<PC>\<resultFolder>" ("RDTlog" or "QC"): where the result pages write their reports and where
// the block map looks for them (the computer name made safe as a path component).
std::string ResultRoot(const char* resultFolder);

// Takes the page's thread out under `lock` and joins it. On the UI thread the UI queue is
// dispatched until `running` clears, since the thread's last changes, or a question it asks,
// wait for that queue.
void Join(std::thread* thread, std::mutex* lock, const std::atomic<bool>& running);

}  // namespace pagetask
