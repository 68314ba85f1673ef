// The slot's outcome on screen and in the shared status table: SetSlotStatus, the cell
// messages and the flows' failure exit.
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "jobs/test_job.h"
#include "platform/format.h"
#include "ui/color_edit.h"
#include "ui/control.h"

namespace {

struct StateLook {
  ui::COLORREF text;
  ui::COLORREF background;
};

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// "[F...]" of a message: the flash tag, brackets included; empty when there is none.
std::string FlashTag(const std::string& message) {
  if (message.empty()) return std::string();
  size_t open = message.find("[F");
  if (open == std::string::npos) return std::string();
  size_t close = message.find(']', open);
  if (close == std::string::npos) return std::string();
  return message.substr(open, close - open + 1);
}

}  // namespace

void CTestJob::SetSlotStatus(int32_t state, const std::string& text, const std::string& message) {
  // Every state restores the status text size, so a cell message's smaller one never stays.
  ui::CColorEdit* cell = m_pSlotCell;
  if (cell) cell->ReadColorEditTextSize(20, 10);
  if (state < -1 || state > 9 || state == 3) return;
  const std::string shown = CSlotWorker::ErrorCodeToNumber(text);
  const std::string tag = FlashTag(message);

  StateLook look{};
  int32_t slotState = state;
  bool markFinished = false;
  std::string text1, text2, text3 = shown;
  switch (state) {
    case -1:
      look = {ui::Rgb(255, 0, 0), ui::Rgb(0, 0, 0)};
      break;
    case 0:
      look = {ui::Rgb(0, 0, 0), ui::Rgb(255, 0, 0)};
      markFinished = true;
      text1 = shown;
      text2 = message;
      text3 = "Error";
      break;
    case 1:
      look = {ui::Rgb(0, 0, 0), ui::Rgb(0, 255, 0)};
      break;
    case 2:
      look = {ui::Rgb(0, 0, 0), ui::Rgb(255, 255, 0)};
      break;
    case 4:
      look = {ui::Rgb(0, 0, 0), ui::Rgb(255, 255, 255)};
      break;
    case 5:
      look = {ui::Rgb(255, 255, 255), ui::Rgb(0, 100, 255)};
      slotState = kSlotNoDevice;
      break;
    case 6:
      look = {ui::Rgb(255, 255, 255), ui::Rgb(0, 100, 255)};
      slotState = kSlotFail;
      break;
    case 7:
      look = {ui::Rgb(0, 0, 0), ui::Rgb(255, 165, 0)};
      break;
    case 8:
      look = {ui::Rgb(255, 215, 0), ui::Rgb(0, 0, 0)};
      break;
    case 9:
      look = {ui::Rgb(0, 0, 0), ui::Rgb(148, 40, 255)};
      break;
    default:
      return;
  }
  if (state == 1 || state >= 7) {
    slotState = kSlotPass;
    markFinished = true;
    text3 = "Pass";
  }

  if (cell) {
    if (state == 0 || state == 5 || state == 6) {
      cell->SetWindowText("");
      cell->Invalidate();
    }
    cell->SetColors2(look.text, look.background);
    if (state != -1) {
      cell->SetWindowText("");  // the edit-clear message
      std::string windowText = shown;
      if (state == 4) windowText.clear();
      if (state == 0 && !tag.empty()) windowText = shown + "*" + tag;
      cell->SetWindowText(windowText);
    }
    cell->SetText1(text1);
    cell->SetText2(text2);
    cell->SetText3(text3);
    cell->Invalidate();
  }
  if (state == 4 && m_pProgressBar) m_pProgressBar->SetPos(0);

  m_nJobState = slotState;
  if (m_nSlotNo >= 1 && m_nSlotNo <= kMaxSlots) {
    // The mark first: a reader that sees the new status also sees the mark.
    if (markFinished && m_pRunMarks) m_pRunMarks[m_nSlotNo - 1] = 4;
    g_SlotTestState[m_nSlotNo - 1] = slotState;
  }
}

void CTestJob::ShowCellMessage(const std::string& message) {
  if (!m_pSlotCell) return;
  m_pSlotCell->ReadColorEditTextSize(18, 9);
  m_pSlotCell->SetColors2(ui::Rgb(0, 0, 0), ui::Rgb(255, 0, 0));
  std::string text = TrimRight(m_pSlotCell->GetWindowText());
  m_pSlotCell->SetWindowText("");
  m_pSlotCell->SetWindowText(text + "*" + message);
  m_pSlotCell->Invalidate();
}

void CTestJob::ShowCellMessageGreen(const std::string& message) {
  if (!m_pSlotCell) return;
  m_pSlotCell->ReadColorEditTextSize(18, 9);
  m_pSlotCell->SetColors2(ui::Rgb(0, 0, 0), ui::Rgb(0, 255, 0));
  std::string text = TrimRight(m_pSlotCell->GetWindowText());
  m_pSlotCell->SetWindowText("");
  m_pSlotCell->SetWindowText(text + "*" + message);
  m_pSlotCell->Invalidate();
}

void CTestJob::FinishFail(uint8_t showMessage, int32_t state, const std::string& text,
                          const std::string& message, const std::string& extra) {
  SetSlotStatus(state, text, message);
  if (m_bDriveHandleOpen) {
    m_bDriveHandleOpen = 0;
    if (m_pDevice) m_pDevice->m_hVolume.reset();
  }
  if (showMessage) {
    const std::string serial = m_pDevice ? m_pDevice->m_strDriveSN : std::string();
    const std::string s1 = serial.substr(0, 10);
    const std::string s2 = serial.size() > 10 ? serial.substr(10) : std::string();
    if (m_bCellMessage) {
      m_strCellMessage += extra.empty()
                              ? Format("*%s*%s", s1.c_str(), s2.c_str())
                              : Format("*%s*%s*%s", s1.c_str(), s2.c_str(), extra.c_str());
    } else {
      m_bCellMessage = 1;
      m_strCellMessage = Format("%s*%s", s1.c_str(), s2.c_str());
    }
  }
  int showLogFolder = driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "ShowLogFolder", 0);
  if (showLogFolder == 1 && (m_nTestStation == 1 || m_nTestStation == 3) && m_pDevice) {
    std::string reportPath =
        Format("%s%s_%d_Report.txt", m_pDevice->m_strReportFolder.c_str(),
               SafePathComponent(m_pDevice->m_strReportBaseName).c_str(), m_nSlotNo);
    CopyReportToLogFolder(reportPath, m_nTestStation, 1);
  }
}
