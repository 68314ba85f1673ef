// The flow-local state of one MP flow call, shared by its stage files. Made at entry and dropped
// at return; the TestInFinity loop keeps it.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "drive/block_info_record.h"
#include "jobs/test_job.h"

struct CTestJob::MPFlowState {
  CSlotWorker* dev = nullptr;
  bool dynamicCE = false;
  bool polling = false;
  int64_t startClock = 0;
  bool keepDeviceInfo = false;
  uint16_t uiCHCEMap = 0;
  uint16_t runInfoCEMap = 0;
  bool runInfoValid = false;
  uint8_t rdtInfo[64] = {};
  // 229,392 bytes: kept off the thread's stack.
  std::unique_ptr<BlockInfoRecord> blockInfo{new (std::nothrow) BlockInfoRecord()};
  bool romRdt = false;
  bool rdtFwSeen = false;
  bool bootPrepared = false;
  int eraseType = 0;
  bool preFormatOption = true;
  bool mark3 = false;
  bool thirdBbtRead = false;
  bool shortRun = false;
  bool binLevelPass = false;
  std::string resultText;
  // The extra text of the common exit: the bad-block counts once the scan stage took them.
  std::string countText;
  // SlotNumber as the scan stage read it; 0 when the scan was skipped.
  int scanSlotNumber = 0;
  // Capacity in MB of the capacity verdict.
  uint32_t capacityMB = 0;
  // SlotNumber as the identity stage read it (8 unless set).
  int identitySlotNumber = 8;
  std::string modelText;
  std::string serialText;
  std::string fwDateText;
};
