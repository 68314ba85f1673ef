// The simulated one-slot station the RDT read-out runs against: a drive running its RDT firmware
// (unless told otherwise), the slot's progress bar and a run object whose report is open. Header
// only, as the drive core it drives is linked by the test binaries.
//
//   testsupport::RdtStation station("RdtSeconds=60\n");
//   station.SetLog(sim::RdtLog::kBadBlock, BadBlockLog({record}));
//   bool ok = station.Read();  // ReadRDTLog as the RDT-result report calls it
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drive/block_info_record.h"
#include "drive/slot_worker.h"
#include "sim/controller.h"
#include "sim/rdt.h"
#include "tests/support/rdt_records.h"
#include "tests/support/sim_slot_fixture.h"
#include "ui/control.h"
#include "ui/window.h"

namespace testsupport {

// Arguments of one read-out (the RDT-result report's call unless changed).
struct RdtCall {
  bool saveCsv = false;
  int span = 70;
  bool onlyDram = false;
  bool runStateOnly = false;
  bool keepOnJudgeFail = false;
  bool withInfo = true;
  bool withBlockInfo = true;
};

// One slot holding a drive that runs its RDT firmware (slotKeys may change that), with the
// slot's progress bar and a run object whose report is open.
class RdtStation : public SimSlotStation {
 public:
  static constexpr int kProgressId = 1;
  explicit RdtStation(const std::string& slotKeys, bool rdtFirmware = true);
  ~RdtStation();

  // Replaces a log of the drive.
  void SetLog(sim::RdtLog log, Bytes bytes);
  void SetLength(sim::RdtLog log, uint32_t units);
  std::vector<std::pair<uint32_t, uint32_t>> Pieces(sim::RdtLog log);
  // The temperature/time log of one time record and an info record (before the end mark).
  void SetTemperature(uint32_t longestMs, const RdtInfo& info);

  bool Read(const RdtCall& call = RdtCall());
  // Whether a text stands in the report.
  bool Has(const std::string& text) const { return ReportHas(text); }
  // How often a text stands in the report.
  size_t ReportCount(const std::string& text) const {
    std::string r = Report();
    size_t n = 0;
    for (size_t at = r.find(text); at != std::string::npos; at = r.find(text, at + 1)) ++n;
    return n;
  }
  std::string TempReport() const;

  std::unique_ptr<CSlotWorker> worker;
  ui::Window page;
  ui::Control* progress = nullptr;
  uint8_t info[64] = {};
  std::unique_ptr<BlockInfoRecord> blockInfo;
};

inline RdtStation::RdtStation(const std::string& slotKeys, bool rdtFirmware)
    : SimSlotStation(OneSlotStation((rdtFirmware ? "FirmwareState=RDTFW\n" : "") + slotKeys)),
      page({{kProgressId, ui::ControlKind::kProgress, "", {}, ui::kStyleNone}}),
      blockInfo(new BlockInfoRecord) {
  page.Create();
  progress = page.GetDlgItem(kProgressId);
  progress->SetRange(0, 1000);
  blockInfo->Clear();
  worker = StartedRunWorker();
  if (rdtFirmware) worker->ClassifyFirmwareWord("RDT");
}

inline RdtStation::~RdtStation() {
  worker.reset();
  page.DestroyWindow();
}

inline void RdtStation::SetLog(sim::RdtLog log, Bytes bytes) {
  OnDrive([&](sim::Controller& d) {
    d.GetRdt().SetLog(log, std::move(bytes));
    return 0;
  });
}

inline void RdtStation::SetLength(sim::RdtLog log, uint32_t units) {
  OnDrive([&](sim::Controller& d) {
    d.GetRdt().SetLength(log, units);
    return 0;
  });
}

inline std::vector<std::pair<uint32_t, uint32_t>> RdtStation::Pieces(sim::RdtLog log) {
  return OnDrive([&](sim::Controller& d) { return d.GetRdt().Pieces(log); });
}

inline void RdtStation::SetTemperature(uint32_t longestMs, const RdtInfo& rdtInfo) {
  SetLog(sim::RdtLog::kTemperature,
         Join({TemperatureRecord(1, 15, 0, 0, longestMs), rdtInfo.Encode(), TemperatureEnd()}));
}

inline bool RdtStation::Read(const RdtCall& call) {
  return worker->ReadRDTLog(call.saveCsv, 1, progress, call.span, call.onlyDram, call.runStateOnly,
                            call.withInfo ? info : nullptr,
                            call.withBlockInfo ? blockInfo.get() : nullptr, call.keepOnJudgeFail);
}

inline std::string RdtStation::TempReport() const {
  return m_dir.Read(std::string("Rep/D_Reports/") + kSimComputerName + "_1_Report_Temp.txt");
}

}  // namespace testsupport
