// CTestMessageDlg (dialog 319 "Test Message"): one port's last result, its slot report followed
// live while the run writes it, and the per-CE bad-block counts of the port's "#%d.bin" in three
// views (RDT, Scan 1, Scan 2).
//
// Threads: the dialog lives on the UI thread; its watcher thread only reads the report and adds
// lines to the list box through the control's thread-safe calls. The dialog joins the watcher
// before its controls go, however it ends (OnCancel, EndDialog, DestroyWindow, destruction).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/threads.h"
#include "ui/sheet.h"

class CTestMessageDlg : public ui::Dialog {
 public:
  enum : int {
    kIdOpenFile = 3,
    kIdOpenFolder = 4,
    kIdStateLabel = 1787,
    kIdErrCodeLabel = 1788,
    kIdErrMsgLabel = 1789,
    kIdState = 1790,
    kIdErrCode = 1791,
    kIdErrMsg1 = 1792,
    kIdErrMsg2 = 1793,
    kIdRdtGroup = 1794,
    kIdViewLabel = 1795,
    kIdOverLimit = 1797,
    kIdChannel0 = 1784,
    kIdChannel1 = 1785,
    kIdViewButton = 1272,
    kIdReportLines = 1803,
    kCmdSpace = 32771,
  };
  static constexpr size_t kRecordSize = 229392;

  explicit CTestMessageDlg(ui::Window* parent = nullptr);
  ~CTestMessageDlg() override;
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  void OnCancel() override;
  // The controls go right after this: the watcher is stopped first.
  void OnDestroy() override;
  void OnBnClickedOpenFile();
  void OnBnClickedOpenFolder();
  // Space (command 32771): closes the dialog at station RDTResult and says so to the opener.
  void OnMenuCommand();
  // Moves to the next view and shows its counts.
  void OnBad();
  void LoadCaption(std::string* out, int id);
  void InitChannelLists();
  // One look at the report: adds the lines it gained, empties the list when it shrank.
  void WatchReportOnce();
  // Forgets the report's stamp, so the next look reads it again.
  void ResetWatch() { m_bHaveStamp = false; }
  static uint32_t WatchReportThread(CTestMessageDlg* dialog);
  // Whether the watcher thread is running (until the dialog ends or its window goes).
  bool IsWatching() const { return static_cast<bool>(m_thread); }

  // Set by the opener.
  uint32_t m_nPort = 0;
  std::string m_strReportPath;
  std::string m_strReportFolder;
  std::string m_strState;
  std::string m_strErrorCode;
  std::string m_strErrorMsg;
  uint8_t m_bEnableChannels = 0;
  // Read by the opener after the dialog ended: 1 when the Space key closed it.
  uint32_t m_bClosedByKey = 0;

 protected:
  bool HandleEvent(int id, ui::Event event) override;

 private:
  void StopWatcher();

  std::atomic<bool> m_bStop{false};
  platform::ThreadHandle m_thread;
  platform::FileStamp m_lastStamp;
  bool m_bHaveStamp = false;
};
