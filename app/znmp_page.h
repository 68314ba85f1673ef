// CPropertyPage_ZNMP: the production page, the first tab of the main sheet. It owns the slot
// cells (a cell button, a coloured status edit and a progress bar for each of 32 slots), the
// per-slot tables that Start, the timers, port mapping and identification share, the worker pool
// of the production runs and the tester-bridge object.
//
// Threads: the page lives on the UI thread. Jobs and identify threads reach its slot controls
// only through the controls' own thread-safe setters (ui/control.h) and the per-slot tables
// documented below.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/znmp_ids.h"
#include "device/sata_tester_port.h"
#include "jobs/run_globals.h"
#include "jobs/worker_pool.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "ui/color_edit.h"
#include "ui/hover_button.h"
#include "ui/sheet.h"

// What an identify thread leaves for the page timer to show in the slot's cell.
struct SlotInfoRecord {
  uint32_t deviceIndex = 0;  // 1-based ROOT_Device index the slot's drive is opened by
  uint8_t resultPending = 0;
  uint8_t identifyAll = 0;  // prepared by identify-all or the elapsed-time button
  char resultText[512] = {};
};

// The sizes of an AutoCapacity_SizeArray text (split at blanks and commas, each read as a decimal
// number), largest first.
std::vector<int> ParseCapacitySizes(const std::string& text);
// The start serial number of a station folder's record from the store's Last SN: its last
// `length` characters, a shorter value padded with leading zeros to that length.
std::string StartSerialNumberFromLast(const std::string& lastSn, int length);

// The device size caption's text: Flh_Capacity (MB), rescaled to the identified drive's CE count
// when that is 1 to 16 and the flash number is not 0; "%d MB" below 1024, else "%d GB".
std::string DeviceSizeText(int capacityMb, int flashNumber, int ceCount);

class CSlotWorker;

// The vendor folder of a flash vendor code ("INI_files\ini_Micron(2C)\" for an unknown one).
std::string VendorFolderOf(const std::string& code);

class CPropertyPage_ZNMP : public ui::PropertyPage {
 public:
  static constexpr int kCells = znmp::kCellCount;
  static constexpr int kMaxConfiguredSlots = 24;
  static constexpr int kRunLocks = 24;

  CPropertyPage_ZNMP();
  ~CPropertyPage_ZNMP() override;

  // The page's template (dialog 307): every control, laid out for a 1024 x 680 page before
  // LayoutControls places them for the real size.
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnTimer(uint32_t id) override;
  void OnSize(int width, int height) override;
  void OnDeviceChange(uint32_t event, const std::string& data) override;

  // Layout.
  void LayoutControls();
  void ArrangeSlotCells(int slotCount, int left, int top, int width, int height);
  // The page's control colours: "Custom Mode" in red with the small font; with the ATA route
  // every plain control on the page's light yellow (custom-drawn ones keep their own colours).
  void ColorControls();
  // The grid height ArrangeSlotCells needs for the rows of that many slots with each cell's
  // button, two lines of its text and its progress bar.
  int LeastSlotGridHeight(int slotCount) const;

  // Station state and folders.
  void RefreshStationInfo();
  void ShowDeviceInfo();
  void ClearInfoList(ui::Control* list);
  // Prepares every station folder's logs, then completes the files from the result journal's
  // records (jobs/result_journal.h).
  void SetupSnLogPath();
  // Writes a Total log's opening content whole, or gives an existing one the keys it lacks.
  void OpenTotalLog(std::string path);

  // Parameter-file choice and the settings controls (their full behaviour comes with the
  // settings controls of the page).
  // app/znmp_param_files.cpp: the list narrowed by flash ID, class and the Intel family rule,
  // applying a choice (a copy to .\paramFDB.ini), the "Lock" box and the automatic class.
  void BuildParamFileList();
  void OnCbnSelchangeIniFile();
  void OnCbnDropdownIniFile();
  void SelectIniFileInForce();
  void OnBnClickedLock();
  void AutoClassParam();
  // app/znmp_setting_controls.cpp: each control writes its key at once.
  void OnCbnSelchangeSetStation();
  void OnCbnSelchangeClass();
  void OnCbnSelchangeCapacity();
  void OnCbnSelchangeBoardType();
  void OnCbnSelchangeFlashNo();
  void OnCbnSelchangeSlotNumber();
  void OnBnClickedKeepSn();
  void OnBnClickedShort();
  void OnBnClickedIL2B();
  void OnBnClickedAutoRun();
  void OnBnClickedErrorList();
  void OnBnClickedOrg();
  void OnBnClickedCopy();
  // "Edit" (1807): the serial-number rule dialog.
  void OnEditSn();
  // Command 32771 at station RDTResult: a single-slot Start.
  void OnMenuStart();
  // Overwrites every "*.bin" of the folder with one zeroed block-information record.
  void ResetBlockInfoFiles(const std::string& folder);
  // The control's caption from section "Main Function" of the caption file (set on the control
  // when the id is not 0).
  std::string GetCaptionText(int controlId);
  // The RDT threshold edits' "Edit" / "Save" button (1960).
  void OnBnClickedEdit();
  // Flash CE count and device size captions (1762, 1763).
  void ShowFlashSize();
  // The cell's pop-up menu: 1 "Get Flash ID", 0 none.
  int ShowSlotMenu(int slotIndex);
  int ShowFlashIdDialog(int command, int slotIndex);
  void OnCellRightClicked(int id);
  // app/znmp_scan.cpp: Scan (1272) and its bridge checks.
  void OnScan();
  bool CheckTesterFirmware(int port, int slot);
  bool CheckTesterUsbMode(int port, int slot);
  void RegisterDiskNotification();
  // The RDT cycle and ECC threshold fields, from the flash database file.
  void ShowRdtSettings();
  // Empties every slot's identify record.
  void ClearSlotInfo();
  bool IsDiskNotificationRegistered() const { return m_bDiskNotification != 0; }

  // The slot controls (slot 1 to 32); null for another slot or before the window exists.
  ui::Control* SlotCell(int slot) const;
  ui::CColorEdit* SlotStatusEdit(int slot) const;
  ui::Control* SlotProgress(int slot) const;
  // The text of the hidden flash-ID mask edit (1888).
  std::string GetFlashIdMaskText() const { return GetDlgItemText(znmp::kIdFlashIdMask); }

  // The folder part of a path (up to its last '\', or its last '/' when it has none)
  // followed by '\'; empty when it has neither.
  static std::string FolderOfPath(const std::string& path);
  // True when two zero-terminated strings are equal.
  static bool SameText(const char* a, const char* b);

  // ---- station state
  int m_nTestStation = 1;  // as last read by GetTestStation
  int m_nSlotCount = 8;    // configured slot count: 8, 16 or 24
  int m_nLoopBound = 8;    // copied from the slot count at each Start
  int m_nRunMode = 0;
  int m_nStartedSlots = 0;
  int64_t m_clkRunStart = 0;
  uint32_t m_RunTimeStamp[3] = {};
  uint8_t m_bSingleSlot = 0;  // the single-slot (menu) start; cleared by Start and timer 2
  uint8_t m_bRunModeField = 0;
  uint8_t m_bLayoutDone = 0;
  uint8_t m_bKeepCellColors = 0;  // the layout keeps the cells' colours
  int m_nJobMode = 0;
  int m_nScanField = 0;

  // ---- folders and logs
  std::string m_strLogRoot;
  std::string m_strTotalLog;
  std::string m_strErrorLog;
  std::string m_strSnStoreDefault;  // "%c:\SATA_Setting.ini"
  std::string m_strSnStore;         // the store in use
  std::string m_strWorkOrderText;
  std::string m_strWorkOrderFile;  // the current station's work-order file
  std::string m_strWatermark;

  // ---- parameter files and the last identified drive
  std::vector<std::string> m_IniFileList;
  int m_nIniFileCount = 0;
  std::string m_strFlashId;
  int m_nFlashCeCount = 0;
  uint8_t m_bForceIniFile = 0;
  uint8_t m_bDiskNotification = 0;
  int m_nFlashNumber = 0;

  // ---- per-slot tables
  // Slot enable flags, index slot - 1.
  std::array<uint8_t, 49> m_SlotEnabled{};
  // The 1-based ROOT_Device index of each slot's drive, indexed by slot (entry 0 holds nothing);
  // written by the mapping paths, read by Start and the identify threads.
  std::array<std::atomic<uint32_t>, 49> m_SlotDevice{};
  // Run states, index slot - 1.
  std::array<int32_t, kMaxSlots> m_SlotRunState{};
  // Identify records, index slot - 1; guarded by m_slotInfoLock.
  std::array<SlotInfoRecord, kMaxSlots> m_SlotInfo{};
  std::mutex m_slotInfoLock;

  // ---- embedded objects
  ui::CColorScheme m_ColorScheme;
  CWorkerPool m_Pool;
  CSataTesterPort m_TesterPort;
  ui::Font m_SmallFont;
  ui::Font m_WatermarkFont;
  ui::COLORREF m_Brushes[2] = {ui::Rgb(255, 235, 166), ui::Rgb(255, 0, 0)};

  // ---- values exchanged with the controls (UpdateData): the 32 cell texts
  std::array<std::string, kCells> m_strCellText;

  // ==== Production run, pass logs, timers, port mapping, arrivals, identify threads ========
  // app/znmp_start.cpp, app/pass_logs.cpp, app/znmp_timers.cpp, app/auto_mapping.cpp,
  // app/device_arrival.cpp, app/identify_threads.cpp. UI thread unless stated.
  // Start (button 1307): runs the passes of one Start; returns when the last pass has ended.
  void OnStart();
  // Starts the pool's wait thread and dispatches the UI thread's work until it has ended.
  void WaitForPool();
  static uint32_t WaitPoolThreadProc(CPropertyPage_ZNMP* page);
  // Before a pass's jobs count their drives: completes the files from the result journal and
  // gives the Total log its legends when it lacks them.
  void PrepareTotalLog();
  // After a pass: the end time of the Total log and _Summary.log, and the Total log's counters
  // in the page's edits. The jobs counted their drives as they ended (runlogs::CountPassResult).
  void WriteResultLogs();
  void OnBnClickedReset();
  // The full mapping pass of the listed drives onto the 24 ports.
  void WriteAutoMapping();
  void OnBnClickedMappingByHub();
  void OnBnClickedMappingByDriveNo();
  void OnBnClickedMappingLock();
  void OnBnClickedResetMap();
  void OnDestroy() override;
  // Arrival thread body: places the drive of the arrived device path and identifies its slot.
  static uint32_t AutoMappingThread(CPropertyPage_ZNMP* page, std::string arrivedPath);
  // app/slot_report_view.cpp: a click on cell button 1696 + n - 1 opens slot n's viewer.
  void OnCellClicked(int id);
  void ShowSlotReport(int slot);
  // Starts a page thread (identify, status, arrival) and keeps its handle for JoinPageThreads.
  void StartPageThread(std::function<uint32_t()> body);
  // Any thread: identifies one slot (0-based) again; the caller set its record's device index.
  bool IdentifySlot(int slotIndex);
  void IdentifyAllSlots();
  void OnBnClickedElapsedTime();
  // A right-button release on the elapsed-time button: toggles "xx:xx:xx" / "00:00:00".
  void OnElapsedRightClick();
  // Thread bodies on one slot's record (index slot - 1).
  static uint32_t IdentifySlotThread(CPropertyPage_ZNMP* page, int slotIndex);
  static uint32_t SlotStatusThread(CPropertyPage_ZNMP* page, int slotIndex);
  // Prepares the record of every slot holding a drive (device index masked by deviceMask) and
  // starts body on it; empty slots take the no-drive look.
  using SlotThreadBody = uint32_t (*)(CPropertyPage_ZNMP* page, int slotIndex);
  void StartSlotThreads(uint32_t deviceMask, SlotThreadBody body);
  // Whole-record copies of a slot's identify record (any thread).
  SlotInfoRecord ReadSlotInfo(int slotIndex);
  void WriteSlotInfo(int slotIndex, const SlotInfoRecord& record);
  // The station, class, slot-count and capacity controls, off while a run is going; on again
  // they follow the Lock box (ApplySettingsLock).
  void EnableSettingControls(bool enable);
  // Station, capacity and class are off while the settings are locked or a run holds them.
  void ApplySettingsLock(bool locked);
  // Waits for the identify, status and arrival threads started so far.
  void JoinPageThreads();
  // Called on the UI thread at the end of every Start (after step 18), e.g. by --start.
  std::function<void()> m_onStartEnded;
  // The window closed during Start: the run ends with its current pass (no further pass and no
  // pass notice), once the drives have finished and their results are written.
  bool IsRunning() const { return m_bInStart != 0; }
  void EndRunAfterThisPass() { m_bEndAfterPass = 1; }
  // The started slots of the current pass that have no result yet, in order.
  std::vector<int> SlotsAtWork() const;

  // Scan's bridge checks, by slot (1 to 24): firmware kind, marks (0xF0 a failed check), the
  // firmware version text and the USB mode value.
  std::array<uint32_t, 25> m_TesterFwKind{};
  std::array<uint32_t, 25> m_TesterFwMark{};
  std::array<uint32_t, 25> m_TesterUsbMark{};
  std::array<uint32_t, 25> m_TesterUsbMode{};
  std::array<std::string, 25> m_strTesterFwText;
  uint8_t m_bTesterFound = 0;
  int m_nTesterCount = 0;
  // Set while OnStart runs: timer 2 enables Start again before the pool is joined, and a second
  // Start inside the first's wait would reuse the pool and the run locks.
  uint8_t m_bInStart = 0;
  uint8_t m_bEndAfterPass = 0;
  // Set while a run holds the setting controls off (EnableSettingControls): the Lock box leaves
  // them off until the run gives them back.
  bool m_bSettingsHeldByRun = false;
  // Result codes of the last Start's last pass, index slot - 1.
  std::array<std::string, kMaxSlots> m_strResultCode;
  // Slots that got a job in the last pass, in order.
  std::vector<int> m_StartedSlotList;
  // Every job built since Start was pressed: its slot and its start index n.
  std::vector<std::pair<int, uint32_t>> m_BuiltJobs;
  // What the last Start came to, over all its passes (an unattended run's exit status).
  struct StartOutcome {
    std::string notStarted;  // why no slot started; empty once a job was built
    int started = 0;         // jobs built
    int failed = 0;          // of them, jobs whose result code is not "0_00"
    std::string unrecorded;  // the result files that could not be written, with their errors
  };
  StartOutcome m_lastStart;
  // The run locks of the current pass (kRunLocks of them); null between passes.
  std::unique_ptr<platform::CriticalSection[]> m_pRunLocks;
  // One mapping at a time: the full pass and the arrival threads.
  std::recursive_mutex m_mappingLock;
  std::string m_strArrivedDevice;  // guarded by m_mappingLock
  // Why the last full mapping could not create the mapping file; empty when it could. Guarded
  // by m_mappingLock.
  std::string m_strMappingFileError;
  // Per port (index slot - 1): its drive left while a Start that is not an auto-run went on.
  // The result its job shows then stays in the cell (the drive may have vanished during its
  // job, or be taken out after it) until the first removal-timer pass after that Start; an
  // auto-run's port is blanked for the next drive.
  std::array<uint8_t, kMaxSlots> m_SlotRemovedInStart{};
  // Tick counters of timers 3, 4 and 5.
  uint32_t m_nTimer3Ticks = 0;
  uint32_t m_nTimer4Ticks = 0;
  uint32_t m_nTimer5Ticks = 0;
  std::mutex m_threadsLock;
  std::vector<platform::ThreadHandle> m_PageThreads;
  // ==== end: production run, pass logs, timers, port mapping, arrivals, identify threads ====

 protected:
  void DoDataExchange(ui::DataExchange* dx) override;
  bool HandleEvent(int id, ui::Event event) override;

 private:
  struct ParamFileScan {
    std::string storedPath;    // IniFilePath when the list starts from it
    std::string vendorFolder;  // "INI_files\ini_...\"
    std::string mask;
    std::string deviceHigh, deviceLow;  // the drive's ID parts under the mask
    bool haveDeviceParts = false;
  };
  bool CollectParamFiles(ParamFileScan* scan);
  bool VendorFileFits(const ParamFileScan& scan, const std::string& path);
  bool ClassAdmits(const std::string& path, bool autoAsS0);
  void DetectFlashOf(CSlotWorker* device);
  // The page's handlers (the message map); the run, timer and mapping handlers join it.
  static const ui::MessageMap<CPropertyPage_ZNMP>& Handlers();
  void SelectSlotCountEntry();
  void FillClassCombo();
  void FillStationCombo();
  void FillCapacityCombo();
  void FillBoardCombo();
  void ChooseParamFileEntry();
};
