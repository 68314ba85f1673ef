// A simulated station of one slot for the identification steps: the slot's keys are given per
// test, the station folder holds the settings files, the clock runs fast.
#pragma once
#include <memory>
#include <string>

#include "drive/slot_worker.h"
#include "platform/format.h"
#include "tests/support/sim_slot_fixture.h"

namespace drivetest {

class IdentityStation : public testsupport::SimSlotStation {
 public:
  explicit IdentityStation(const std::string& slotKeys)
      : SimSlotStation(testsupport::OneSlotStation(slotKeys)) {}
};

// A run object of the slot with its report opened.
inline std::unique_ptr<CSlotWorker> StartedWorker(int slot = 1) {
  return testsupport::StartedRunWorker(slot);
}

}  // namespace drivetest
