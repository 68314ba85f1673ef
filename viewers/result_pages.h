// The result pages "RDT Result" and "LaterBad Result". On either, the engineer picks a port that
// has a drive, may give a bad-block limit and presses Start: a thread of the page builds a device
// object for the port, writes the slot report and ends in the status box ("Pass" in green, or the
// error code and message in red). The RDT result page reads the drive's RDT logs, its limit
// applied to that one judgement; the later-bad result page reads a drive on RDT firmware the same
// way and scans any other drive's table for later bad blocks against its limit. Activating a page
// marks which result folder the block map reads; "Block Map" opens it, "Browse" (later-bad page)
// the CE map of the chosen port.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/color_edit.h"
#include "ui/sheet.h"
#include "viewers/port_choice.h"

class CSlotWorker;

// What both pages share: the port list, the limit field, Start and the page's thread.
class CResultPage : public ui::PropertyPage {
 public:
  enum : int {
    kIdBlockMap = 1001,
    kIdPort = 1002,
    kIdBrowse = 1003,
    kIdStart = 1004,
    kIdLimit = 1005,
    kIdLimitLabel = 1006,
    kIdPortLabel = 1007,
    kIdStatus = 1008,
    kIdProgress = 1009,
  };
  ~CResultPage() override;

  bool OnInitDialog() override;
  void OnDestroy() override;
  // Refills the port list with the ports that have a drive.
  void OnCbnDropdownPort();
  void OnCbnSelchangePort();
  void OnBnClickedStart();
  // The port chosen in the combo; 0 when none.
  int SelectedPort() const;
  // Waits for the page's thread, if any.
  void JoinTask();
  bool TaskRunning() const { return m_bTaskRunning.load(); }

  // Set by the program: refreshes the ROOT_Device list and gives the production page's mapping
  // mode. Unset: the list as it stands, mode 0.
  std::function<void()> m_listDevices;
  std::function<int()> m_mappingType;

  // What Start hands the thread.
  int32_t m_nPort = -1;  // the chosen port's drive number; -1 when the port has none
  uint32_t m_PortDrive[portchoice::kPortDriveEntries] = {};
  int32_t m_nSlot = 0;
  std::string m_strRootFolder;    // the station's folder: failure copies, error list, records
  std::string m_strReportFolder;  // the report's folder, where the block map looks
  std::string m_strLimit;         // the limit field, trimmed

  // Thread side: the status box in the slot cell's colours (state 0 failure, 1 pass, 4 no
  // device) and the progress bar.
  void ShowStatus(int state, const std::string& text);
  void SetProgress(int pos);
  ui::Control* Progress() const { return m_pProgress; }

 protected:
  CResultPage(const std::string& caption, std::vector<ui::ControlTemplate> tmpl,
              const char* stationFolder);
  // The controls both templates hold, after the page's own.
  static std::vector<ui::ControlTemplate> CommonTemplate(const char* limitLabel);
  bool HandleEvent(int id, ui::Event event) override;
  // UI thread, after the checks of Start: false refuses the start (and shows why).
  virtual bool BeginPass() { return true; }
  // The thread's work on a device object whose report has begun; false when the drive failed,
  // with the object's error code and message set and its failure block written.
  virtual bool RunPass(CSlotWorker& worker) = 0;
  // The thread's last step, after the device object is gone.
  virtual void EndPass() {}

 private:
  void EnableControls(bool enable);
  void ThreadBody();

  const char* m_stationFolder;
  ui::CColorEdit* m_pEdit = nullptr;
  ui::Control* m_pProgress = nullptr;
  std::atomic<bool> m_bTaskRunning{false};
  mutable std::mutex m_threadLock;
  std::thread m_thread;
};

class CPropertyPage_RDTResult : public CResultPage {
 public:
  explicit CPropertyPage_RDTResult(const std::string& caption = "RDT Result");
  ~CPropertyPage_RDTResult() override;
  static std::vector<ui::ControlTemplate> DialogTemplate();
  bool OnSetActive() override;
  void OnBnClickedBlockMap();

 protected:
  bool HandleEvent(int id, ui::Event event) override;
  bool BeginPass() override;
  bool RunPass(CSlotWorker& worker) override;
  void EndPass() override;
};

class CPropertyPage_LBResult : public CResultPage {
 public:
  explicit CPropertyPage_LBResult(const std::string& caption = "LaterBad Result");
  ~CPropertyPage_LBResult() override;
  static std::vector<ui::ControlTemplate> DialogTemplate();
  bool OnSetActive() override;
  void OnBnClickedBlockMap();
  void OnBnClickedBrowse();

 protected:
  bool HandleEvent(int id, ui::Event event) override;
  bool BeginPass() override;
  bool RunPass(CSlotWorker& worker) override;
  void EndPass() override;

 private:
  bool m_bHoldsPass = false;  // this page's pass holds the process's one later-bad pass
};
