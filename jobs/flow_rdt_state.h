// The local state of one RDT flow call, shared by its three stages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "drive/block_info_record.h"
#include "jobs/test_job.h"

struct CTestJob::RdtFlowState {
  int64_t start = 0;
  bool usePolling = false;
  bool rdtImage = true;  // the image every load into program RAM takes
  uint16_t uiCEMap = 0;
  uint16_t runInfoCEMap = 0;
  bool preFormatOption = true;
  bool thirdTableFound = false;
  bool shortRun = false;
  uint16_t tableChecksum = 0xFFFF;
  std::string fwVersion;
  std::string fwDate;
  std::string binType;
  std::unique_ptr<BlockInfoRecord> record;
};
