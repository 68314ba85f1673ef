// The quick parameter page "Set Param(new)" (dialog 339): about seventy settings of .\param.ini,
// .\paramFDB.ini, RUZeriSetting.ini and the serial-number store in six groups, read-only until
// "Edit" passes the settings lock. "Save" checks three rules, writes the files and copies
// .\paramFDB.ini onto the product file; the two "Load" buttons choose and check firmware images.
// The page places its controls itself from its size and takes most captions from the caption file.
//
// UI thread only. The files are read on every activation; nothing is kept between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/captions.h"
#include "ui/sheet.h"

class CPropertyPage_NewSetting : public ui::PropertyPage {
 public:
  enum : int {
    // "Common Setting"
    kIdCommonGroup = 1935,
    kIdMpBinLabel = 1571,
    kIdMpBin = 1220,
    kIdMpBinLoad = 1272,
    kIdRdtBinLabel = 1549,
    kIdRdtBin = 1225,
    kIdRdtBinLoad = 1275,
    kIdLogFolderLabel = 1973,
    kIdLogFolder = 1972,
    kIdLogFolderLoad = 1276,
    kIdControllerLabel = 1770,
    kIdController = 1520,
    kIdPretestLabel = 1892,
    kIdPretest = 1893,
    kIdBoardTypeLabel = 1890,
    kIdBoardType = 1891,
    kIdFlashIfLabel = 1812,
    kIdFlashIf = 1557,
    kIdRdtClockLabel = 1819,
    kIdRdtClock = 1570,
    kIdMpClockLabel = 1820,
    kIdMpClock = 1572,
    kIdWriteClockLabel = 1821,
    kIdWriteClock = 1579,
    // "MP"
    kIdMpGroup = 1936,
    kIdModelNameLabel = 1769,
    kIdModelName = 1217,
    kIdFwNameLabel = 1648,
    kIdFwName = 1235,
    kIdStartSnLabel = 1559,
    kIdStartSn = 1218,
    kIdSnSetting = 1779,
    kIdVendorInfoLabel = 1771,
    kIdVendorInfo = 1219,
    kIdSetSsdSize = 1553,
    kIdSsdSize = 1221,
    kIdSsdSizeUnit = 1567,
    kIdUseFixedSn = 1560,
    kIdKeepModelFwSn = 1561,
    kIdCacheSizeLabel = 1587,
    kIdCacheSize = 1971,
    // "MP Other"
    kIdMpOtherGroup = 1937,
    kIdSkipMpScan = 1562,
    kIdMaxBadLabel = 1810,
    kIdMaxBad = 1519,
    kIdThermal = 1543,
    kIdMaxCapacityLabel = 1813,
    kIdMaxCapacity = 1566,
    kIdSsc = 1580,
    kIdMinCapacityLabel = 1814,
    kIdMinCapacity = 1568,
    kIdCheckBbt = 1584,
    kIdCheckThirdPartyBbt = 1585,
    kIdDevslp = 1581,
    kIdPm1 = 1586,
    // "RDT"
    kIdRdtGroup = 1938,
    kIdSkipRdtScan = 1554,
    kIdSkipSdr = 1576,
    kIdRdtDynamicCe = 1555,
    kIdSkipWindowTest = 1945,
    kIdPercentCount = 1930,
    kIdRdtMaxBadLabel = 1811,
    kIdRdtMaxBad = 1556,
    kIdEraseFailLabel = 1815,
    kIdEraseFailRatio = 1563,
    kIdEraseFailCount = 1215,
    kIdProgramFailLabel = 1816,
    kIdProgramFailRatio = 1564,
    kIdProgramFailCount = 1931,
    kIdReadFailLabel = 1817,
    kIdReadFailRatio = 1565,
    kIdReadFailCount = 1932,
    kIdXlcLoop = 1602,
    kIdXlcCycle = 1600,
    kIdEccLabel = 1762,
    kIdEcc = 1537,
    kIdSlcLoop = 1607,
    kIdSlcCycle = 1609,
    kIdSlcEccLabel = 1763,
    kIdSlcEcc = 1558,
    // "SMART"
    kIdSmartGroup = 1939,
    kIdResetSmart = 1575,
    kIdSmart01 = 1582,
    kIdSmartC2 = 1578,
    kIdSmartC3 = 1583,
    kIdSmartC4 = 1573,
    kIdSmartC5 = 1577,
    kIdSmartC7 = 1574,
    kIdFixedTempLabel = 1818,
    kIdFixedTemp = 1569,
    kIdTempMax = 1933,
    // "CH/CE Map"
    kIdCeMapGroup = 1940,
    kIdCeEnable = 1901,
    kIdCh0Group = 1905,
    kIdCe0 = 1906,  // CE0 to CE7: 1906 to 1913
    kIdCh1Group = 1914,
    kIdCe8 = 1915,  // CE8 to CE15: 1915 to 1922
    // frame
    kIdButtonFrame = 1773,
    kIdSave = 1504,
    kIdEdit = 1507,
    kIdCancel = 1508,
  };

  CPropertyPage_NewSetting();
  ~CPropertyPage_NewSetting() override;
  static std::vector<ui::ControlTemplate> DialogTemplate();
  static const std::vector<settings::CaptionKey>& CaptionKeys();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnSize(int width, int height) override;

  void LoadParam();
  void EnableEditControls(bool on);
  void EnableSaveButtons(bool on, bool withControls);
  void LayoutControls();
  std::string LoadCaption(int id);

  // Handlers.
  void OnLoadMpBin();
  void OnLoadRdtBin();
  void OnBnClickedSnSetting();
  void OnSave();
  void WriteParamFile();
  void OnBnClickedEdit();
  void OnBnClickedCancel();
  void OnBnClickedPercentCount();
  void OnBnClickedEnable();
  void OnBnClickedSetSsdSize();
  void OnCbnSelchangeFixedTemperature();
  void OnCbnSelchangeFlashIf();
  void OnBnClickedLoad();
  void OnCbnKillfocusSlcCacheSize();

  // The image-file frame: '"', x, payload, x, 'X'. The two frame bytes found go to the scratch
  // marks.
  bool CheckFrameMarkers(const uint8_t* buffer, uint64_t length);
  static uint16_t ByteSum16(const uint8_t* buffer, uint64_t length);

  std::string m_strMpBinPath;
  std::string m_strRdtBinPath;
  std::string m_strSnStart;
  std::string m_strSnEnd;
  std::string m_strSnMask;
  bool m_bSnAddDate = false;
  int m_nSnDateType = 0;
  int m_nSnLength = 20;
  std::string m_strSnStorePath;
  uint8_t m_frameMarks[4] = {'"', 0, 0, 'X'};
  uint32_t m_nPramCodeSize = 0;
  uint32_t m_nNormalCodeSize = 0;
  bool m_bEditing = false;
  bool m_bLayoutReady = false;

 protected:
  bool HandleEvent(int id, ui::Event event) override;

 private:
  // One "Load" of an image: choose, check the name and the file; false after the refusal exit.
  bool LoadImage(bool rdt);
  void Enable(int id, bool on);
  bool Checked(int id) const { return IsDlgButtonChecked(id); }
  int Sel(int id) const;
  void Fill(int id, const std::vector<std::string>& entries);
  void FillClocks(int flashIf);
  void RefreshRatioEnables(bool on);

  ui::Font m_Font;
};
