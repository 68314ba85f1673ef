// CRUZeriApp: the process's application object. Its start-up builds the caption, the main sheet
// with the pages of the page mask, loads the device-listing library, reads the route flag and
// runs the sheet until the operator closes it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_sheet.h"
#include "app/znmp_page.h"
#include "ui/sheet.h"

// "ZN %s MP Tool %s": the kind "SSD", or "7408 UIN SSD" when the low byte of PortType is 1, and
// the build version.
std::string BuildSheetCaption(int portType, const std::string& buildVersion);
// The same from RUZeriSetting.ini (PortType, BuildVersion of section "General Info").
std::string ReadSheetCaption();

class CRUZeriApp {
 public:
  CRUZeriApp();
  ~CRUZeriApp();
  CRUZeriApp(const CRUZeriApp&) = delete;
  CRUZeriApp& operator=(const CRUZeriApp&) = delete;

  // Called with the sheet once its pages are added, before it runs (a test or an unattended
  // run uses it to act on the sheet); null for none.
  using SheetHook = std::function<void(CMultiPageStationDlg&)>;
  void SetSheetHook(SheetHook hook) { m_sheetHook = std::move(hook); }

  // The start-up: runs the sheet modally and returns false when it ends (as the framework then
  // ends the process).
  bool InitInstance();
  // The window text of the production page's hidden edit 1888.
  std::string GetMainPageCtrlText() const;

  CPropertyPage_ZNMP m_ZNMPPage;
  // The sheet while InitInstance runs it; null otherwise.
  CMultiPageStationDlg* m_pSheet = nullptr;

 private:
  SheetHook m_sheetHook;
};

// The application object of the running program, or null outside one.
CRUZeriApp* AfxGetApp();
