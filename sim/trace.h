// The command trace: one line per command block a drive receives, with its route, direction
// and data length, e.g.
//   "slot01 SCSI IN 512 A1 08 0E 00 01 00 00 00 00 EC 00 00"
//   "slot01 ATA IN 512 00 00 00 00 00 00 00 00 | 00 01 00 00 00 A0 EC 00"  (previous | current)
// Thread-safe; writing costs nothing while no sink is set.
#pragma once
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace sim {

class Trace {
 public:
  using Callback = std::function<void(const std::string& line)>;
  ~Trace();

  bool Enabled() const { return m_enabled.load(std::memory_order_relaxed); }
  // Appends lines to a file ("\r\n" after each); false when it cannot be opened.
  bool OpenFile(const std::string& path);
  void SetCallback(Callback callback);
  void Close();
  void Write(const std::string& line);

 private:
  std::mutex m_mutex;
  std::atomic<bool> m_enabled{false};
  FILE* m_file = nullptr;
  Callback m_callback;
};

}  // namespace sim
