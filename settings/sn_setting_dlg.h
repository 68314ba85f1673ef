// CSNSettingDlg (dialog 320 "SN Setting"): the rule serial numbers are made by (length, first and
// last number, mask, date code) and, from the production page, the model and firmware names.
// The opener fills the values, runs the dialog and writes them back after OK; the dialog itself
// writes only UseBarCode and SN_Overflow of the serial-number store.
#pragma once
#include <string>
#include <vector>

#include "platform/clock.h"
#include "ui/sheet.h"

class CSNSettingDlg : public ui::Dialog {
 public:
  enum : int {
    kIdUsingBarCode = 1878,
    kIdBarCodeSet = 1272,
    kIdLengthLabel = 1795,
    kIdLength = 1519,
    kIdBeginLabel = 1796,
    kIdBegin = 1215,
    kIdBeginCount = 1799,
    kIdEndLabel = 1797,
    kIdEnd = 1216,
    kIdEndCount = 1800,
    kIdMaskLabel = 1798,
    kIdMask = 1217,
    kIdMaskCount = 1801,
    kIdDate = 1802,
    kIdDateType = 1520,
    kIdDateCode = 1803,
    kIdDatePosLabel = 1806,
    kIdDatePos = 1218,
    kIdModelLabel = 1807,
    kIdModel = 1219,
    kIdModelCount = 1808,
    kIdFwLabel = 1809,
    kIdFw = 1220,
    kIdUnlock = 1307,
    kIdOkButton = 1804,
    kIdCancelButton = 1805,
  };

  explicit CSNSettingDlg(ui::Window* parent = nullptr);
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCbnSelchangeSnLength();
  void MakeDateCode();
  void OnEnChangeSerialMask();
  void OnEnChangeBeginSerial();
  void OnEnChangeEndSerial();
  void OnEnChangeModelName();
  void OnUsingBarCode();
  void OnBnClickedSnSetBarCode();
  void OnUnlock();
  void OnBnClickedCancel();
  std::string LoadCaption(int id);

  // The date code of a date type (0 to 6) for a day: UTC date, local-time week (Monday first).
  static std::string DateCode(int type, const platform::SystemTime& utc, int week);
  // The date code of today.
  static std::string DateCodeToday(int type);

  // Values exchanged with the opener.
  int m_nLength = 20;
  std::string m_strBegin;
  std::string m_strEnd;
  std::string m_strMask;
  std::string m_strModelName;
  bool m_bShowModelName = false;
  bool m_bDateUsed = false;
  int m_nDateType = 0;
  bool m_bShowFwName = false;
  std::string m_strFwName;

 protected:
  bool HandleEvent(int id, ui::Event event) override;

 private:
  void EnableRuleControls(bool barCode);
  int SelectedLength() const;
  void ShowLength(int countId, int editId);
};

// A serial-number rule as the parameter pages keep it.
struct SnRule {
  std::string start, end, mask;
  bool addDate = false;
  int length = 20;
  int dateType = 0;
};
// The rule dialog with both name rows hidden: true on OK with the rule changed in place.
bool EditSnRule(ui::Window* owner, SnRule* rule);
