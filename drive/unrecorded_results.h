// Result files that a run could not write (a full disk, a folder without write permission):
// the writers note each failure here, from any thread; the production page tells the operator
// once per Start of every file that could not be written. The drives' results stand: only their
// record is missing.
#pragma once
#include <cstdint>
#include <string>

namespace unrecorded {

// Keeps the failure of each file once (its first error) since the last Clear.
void Note(const std::string& path, uint32_t error);
// Notes a failed write of `path` with the thread's last error, when `written` is false; returns
// `written`.
bool Check(bool written, const std::string& path);
// The first failure since the last Clear; false when there was none.
bool First(std::string* path, uint32_t* error);
// How many files failed since the last Clear.
size_t Count();
void Clear();

// The operator's one-line message for a failure.
std::string Message(const std::string& path, uint32_t error);
// The message for every failure since the last Clear: the first as Message gives it, then the
// further files with their errors, up to kListed files in all and how many more beyond; empty
// when there was none.
constexpr size_t kListed = 6;
std::string Message();

}  // namespace unrecorded
