#include "jobs/page_slot_state.h"

std::atomic<int32_t> g_ActivePage{0};
std::atomic<uint32_t> g_SlotDevice[kSlotDeviceEntries] = {};

uint32_t SlotDeviceOf(uint32_t slot) {
  if (slot == 0 || slot >= kSlotDeviceEntries) return 0;
  return g_SlotDevice[slot].load();
}
