#include "drive/scanned_sn_sink.h"

#include <mutex>

namespace {

std::mutex g_sinkMutex;
std::function<void(uint32_t, const std::string&)>& Sink() {
  static std::function<void(uint32_t, const std::string&)> sink;
  return sink;
}

}  // namespace

void StoreSlotScannedSN(uint32_t slot, const std::string& serialNumber) {
  std::function<void(uint32_t, const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    sink = Sink();
  }
  if (sink) sink(slot, serialNumber);
}

void SetSlotScannedSNSink(std::function<void(uint32_t, const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  Sink() = std::move(sink);
}
