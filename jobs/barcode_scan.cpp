#include "jobs/barcode_scan.h"

#include <mutex>

namespace {

std::mutex g_askerLock;
BarCodeAsker g_asker;

}  // namespace

void SetBarCodeAsker(BarCodeAsker asker) {
  std::lock_guard<std::mutex> lock(g_askerLock);
  g_asker = std::move(asker);
}

bool AskBarCode(uint32_t slot, std::string* scanned) {
  BarCodeAsker asker;
  {
    std::lock_guard<std::mutex> lock(g_askerLock);
    asker = g_asker;
  }
  return asker && asker(slot, scanned);
}
