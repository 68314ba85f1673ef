// CErrorCodeListDlg (dialog 323 "Error Code List"): the operator's list of error codes from
// ".\Configuration\System\ErrorCodeList.txt" (code TAB description TAB other, one row a line).
#pragma once
#include <string>
#include <vector>

#include "ui/sheet.h"

class CErrorCodeListDlg : public ui::Dialog {
 public:
  static constexpr int kIdList = 1811;
  static constexpr const char* kListPath = ".\\Configuration\\System\\ErrorCodeList.txt";

  CErrorCodeListDlg();
  static std::vector<ui::ControlTemplate> DialogTemplate();

  // The dialog grows with the screen, up to a list wide enough for the descriptions.
  void BeforeCreateWindow() override;
  bool OnInitDialog() override;
  void OnCancel() override;
  // Field `index` (from 0) of the line split on the separator, trimmed; empty when the line
  // holds no separator or has fewer fields.
  static std::string GetField(const std::string& line, char separator, int index);

  void InitList();
  void LoadErrorCodeList();
};
