// Result files that a run could not write (a full disk, a folder without write permission):
// the writers note each failure here, from any thread; the production page tells the operator
// of the first one once per Start. The drives' results stand: only their record is missing.
#pragma once
#include <cstdint>
#include <string>

namespace unrecorded {

// Keeps the first failure since the last Clear; later ones are dropped.
void Note(const std::string& path, uint32_t error);
// Notes a failed write of `path` with the thread's last error, when `written` is false; returns
// `written`.
bool Check(bool written, const std::string& path);
// The first failure since the last Clear; false when there was none.
bool First(std::string* path, uint32_t* error);
void Clear();

// The operator's one-line message for a failure.
std::string Message(const std::string& path, uint32_t error);

}  // namespace unrecorded
