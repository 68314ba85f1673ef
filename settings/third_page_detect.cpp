// The Set Param page: Create Ini and the drive detections.
#include "device/route_state.h"
#include "drive/ini_access.h"
#include "settings/third_page.h"
#include "ui/backend.h"

namespace settings {

void CThirdPropertyPage::OnBnClickedCreateIni() {
  if (gbU2AMode) {
    ui::MessageBox(this, "Not in Tester mode!!", "", ui::kMbOk);
    return;
  }
}

void CThirdPropertyPage::OnBnClickedDetect() {}

void CThirdPropertyPage::OnBnClickedManual() { BuildFlashList(m_strMpBinPath, true, ""); }

void CThirdPropertyPage::OnBnClickedDetectId() {
  if (!gbU2AMode) {
    ui::MessageBox(this, "Not support tester!!", "", ui::kMbOk);
    return;
  }
}

}  // namespace settings
