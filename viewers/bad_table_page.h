// CPropertyPage_DBT (page 327, tab "Bad Table"): one drive's bad-block table. The engineer picks
// a port, then one task reads the table into files, writes it back from a file, erases all
// blocks or stores it in the configuration folder. Each task runs on a thread of its own with a
// device object that writes a slot report, and ends in one line of the status box.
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

class CSlotWorker;

class CPropertyPage_DBT : public ui::PropertyPage {
 public:
  enum : int {
    kIdZnBbt = 1929,
    kIdText = 1895,
    kIdWriteBbt = 1274,
    kIdGetBbt = 1272,
    kIdOpenFile = 3,
    kIdEraseAll = 1307,
    kIdStatus = 1215,
    kIdProgress = 1896,
    kIdPort = 1894,
    kIdDiskLabel = 1818,
    kIdButton3 = 1504,
  };
  static constexpr int kPorts = 24;

  CPropertyPage_DBT();
  ~CPropertyPage_DBT() override;
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;

  void OnCbnSelchangePort();
  void OnCbnDropdownPort();
  void OnGetBbt();
  void OnWriteBbt();
  void OnEraseAll();
  void OnBnClickedOpenFile();
  void OnBnClickedButton3();
  void LayoutListBox();
  // Shows the ".txt" file beside path (its last four characters replaced) in the list box;
  // without that file the list keeps its lines.
  void ShowTextFile(const std::string& path);
  // Waits for the running task, if any.
  void JoinTask();
  bool TaskRunning() const;

  // Set by the program: refreshes the ROOT_Device list (the device-listing library) and gives
  // the production page's mapping mode. Unset: the list as it stands, mode 0.
  std::function<void()> m_listDevices;
  std::function<int()> m_mappingType;

  // The members the task threads use.
  int32_t m_nPort = -1;
  uint32_t m_PortDrive[49] = {};
  std::string m_strRootFolder;
  ui::CColorEdit* m_pEdit = nullptr;
  ui::Control* m_pProgress = nullptr;
  CSlotWorker* m_pWorker = nullptr;
  int32_t m_nSlot = 0;
  uint8_t m_bInitialised = 0;
  ui::CColorScheme m_statusColors;
  // From a start until its thread has re-enabled the controls.
  std::atomic<bool> m_bTaskRunning{false};

  // Thread side: the status line, the progress and the five controls of a start.
  void SetStatus(const std::string& line);
  void SetProgress(int pos);
  void EnableControls(bool enable);
  bool ZnBbtTicked() const;

 protected:
  bool HandleEvent(int id, ui::Event event) override;
  void DoDataExchange(ui::DataExchange* dx) override;

 private:
  // Start steps 1 to 7; false when no task was started.
  bool StartTask(const char* stationFolder, unsigned (*thread)(CPropertyPage_DBT*));
  // The port field's text, trimmed: the chosen entry's, or what was typed over it.
  std::string ChosenPortText() const;
  int ChosenPortNumber() const;

  mutable std::mutex m_threadLock;
  std::thread m_thread;
};

// The task threads; each returns 1.
unsigned GetBbtThread(CPropertyPage_DBT* page);
unsigned WriteBbtThread(CPropertyPage_DBT* page);
unsigned WriteSotBbtThread(CPropertyPage_DBT* page);
unsigned EraseAllThread(CPropertyPage_DBT* page);
unsigned SortBbtThread(CPropertyPage_DBT* page);

// The path with its last four characters replaced by ending; only the end changes, so a folder
// whose name holds the same four characters keeps it. A shorter path gets ending appended.
std::string ReplacePathEnding(const std::string& path, const std::string& ending);

// The channel address the ".sot" writer sends CE `ce` to, from the drive's numbering mode, dies
// and CE mask and the parameter record; false when none can be formed (a mode other than 1 and 2,
// or a divisor of 0). *taken is false when the CE mask leaves the CE out.
bool SotChannelAddress(const CSlotWorker& worker, const uint8_t* param, uint32_t ce,
                       uint8_t* address, bool* taken);
