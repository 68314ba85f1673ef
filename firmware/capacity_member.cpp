// The device object's capacity choice: the plain choice with its geometry, notes in the report.
#include "drive/slot_worker.h"
#include "firmware/capacity_choice.h"

int CSlotWorker::GetCapacity() {
  return static_cast<int>(capacity::GetCapacity(
      m_nCECount, m_PhysicalSize, [this](const std::string& note) { WriteReport(note, true); }));
}

int CSlotWorker::SelectAutoCapacity(int sizeGB) {
  return capacity::SelectAutoCapacity(m_nCECount, sizeGB < 0 ? 0u : static_cast<uint32_t>(sizeGB),
                                      [this](const std::string& note) { WriteReport(note, true); });
}
