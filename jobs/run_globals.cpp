#include "jobs/run_globals.h"

#include <mutex>

#include "drive/scanned_sn_sink.h"
#include "firmware/serial_number.h"

std::atomic<int32_t> g_SlotTestState[kMaxSlots] = {};
std::atomic<uint8_t> g_bStopRun{0};
std::atomic<int32_t> g_RunStopState{0};
std::atomic<uint8_t> g_bAutoRunMode{0};
std::atomic<uint32_t> g_SlotNewPort[kMaxSlots] = {};
std::atomic<int64_t> g_SlotStartClock[kMaxSlots] = {};
std::atomic<uint8_t> g_IspResultNumber{0};
std::atomic<int32_t> g_nSNConfirmState{0};
std::atomic<uint32_t> g_nCardWatch{0};
std::string g_strWorkOrderPath;

namespace {

// The scan dialog (UI thread) and a slot's job may touch the table at the same time.
std::mutex g_scannedSNLock;
std::string g_SlotScannedSN[kMaxSlots];

// Every slot starts idle.
struct SlotsStartIdle {
  SlotsStartIdle() {
    for (auto& state : g_SlotTestState) state = kSlotIdle;
  }
} g_slotsStartIdle;

}  // namespace

std::string GetSlotScannedSN(uint32_t slot) {
  if (slot < 1 || slot > kMaxSlots) return std::string();
  std::lock_guard<std::mutex> lock(g_scannedSNLock);
  return g_SlotScannedSN[slot - 1];
}

void SetSlotScannedSN(uint32_t slot, const std::string& serialNumber) {
  if (slot < 1 || slot > kMaxSlots) return;
  std::lock_guard<std::mutex> lock(g_scannedSNLock);
  g_SlotScannedSN[slot - 1] = serialNumber;
}

namespace {
// The bring-up in QC mode (drive core) stores the drive's serial number through this sink.
[[maybe_unused]] const bool g_scannedSNSinkInstalled =
    (SetSlotScannedSNSink(SetSlotScannedSN), true);
// Bar-code serial numbers give way to the counter while auto-run is on.
[[maybe_unused]] const bool g_autoRunSourceInstalled =
    (SetSerialAutoRunSource([] { return g_bAutoRunMode != 0; }), true);
}  // namespace

void ResetRunStateForPass() {
  for (auto& state : g_SlotTestState) state = kSlotIdle;
  g_bStopRun = 0;
  g_RunStopState = 0;
  g_nSNConfirmState = 0;
}
